#!/usr/bin/env python3
# The expected credit bureau files of the Serasa tests, each field placed at the position
# the layout tables give it, from the values of the tests' fixture as read by hand
# (clock pinned to 04/03/2026, period 01/02/2026 to 27/02/2026).
# Run it after changing the fixture or a layout; the tests compare byte for byte.
import os

AQUI = os.path.dirname(os.path.abspath(__file__))


def registro(campos):
    """campos: (first position, last position, text), positions counted from 1."""
    linha = [" "] * 130
    for ini, fim, texto in campos:
        assert len(texto) == fim - ini + 1, (ini, fim, texto)
        linha[ini - 1:fim] = list(texto)
    return "".join(linha)


def cabecalho(inicio, fim, tipo):
    return registro([(1, 2, "00"), (3, 22, "RELATO COMP NEGOCIOS"), (23, 36, "12345678000195"),
                     (37, 44, inicio), (45, 52, fim), (53, 53, tipo), (69, 71, "028"), (101, 104, "V.01")])


def sacado(doc, tipo, primeira, codigo):
    return registro([(1, 2, "01"), (3, 16, doc), (17, 18, tipo), (19, 26, primeira), (27, 27, codigo)])


def titulo(doc, tipo, numero, emissao, valor, venc, pagto):
    return registro([(1, 2, "01"), (3, 16, doc), (17, 18, tipo), (19, 28, numero), (29, 36, emissao),
                     (37, 49, valor), (50, 57, venc), (58, 65, pagto), (101, 115, "000000000000000"),
                     (121, 122, "SC")])


def trailer(s01, t05, s08, t09):
    return registro([(1, 2, "99"), (3, 13, s01), (58, 68, t05), (69, 79, s08), (80, 90, t09)])


PF = "01234567890000"  # CPF 012.345.678-90 and three "0"
PJ = "12345678000195"
BR = "        "

# value in cents as written, or the correction's nines
def corpo(valor):
    return [
        # the person: first operation 03/03/2025, 366 days before today
        sacado(PF, "08", "20250303", "1"),
        # open, bought 10/02 (it reaches the query twice: two drawee rows)
        titulo(PF, "09", "4720      ", "20260210", valor("0000000005000"), "20260410", BR),
        # the company: first operation 04/03/2025, 365 days before today
        sacado(PJ, "01", "20250304", "2"),
        # open, bought 10/02
        titulo(PJ, "05", "4711      ", "20260205", valor("0000000123450"), "20260320", BR),
        # settled 15/02, due 18/02: due written the day before payment; docto 123/45-6
        titulo(PJ, "05", "123456    ", "20251120", valor("0000000030000"), "20260214", "20260215"),
        # settled on the last day: paid the day before it; docto A-1
        titulo(PJ, "05", "A1        ", "20251201", valor("0000000001000"), "20260227", "20260226"),
        # bought 10/02, settled 02/03 after the period; docto 77
        titulo(PJ, "05", "77        ", "20260210", valor("0000000007700"), "20260301", "20260226"),
        # open, issued 25/03 after its due 15/03: issue written the day before due
        titulo(PJ, "05", "4715      ", "20260314", valor("0000000050000"), "20260315", BR),
    ]


def contagens():
    return trailer("00000000001", "00000000005", "00000000001", "00000000001")


ARQUIVOS = {
    "diario.txt": [cabecalho("20260201", "20260227", "D")] + corpo(lambda v: v) + [contagens()],
    "mensal.txt": [cabecalho("20260201", "20260227", "M")] + corpo(lambda v: v) + [contagens()],
    "correcao.txt": [cabecalho("CORRECAO", "20260227", " ")] + corpo(lambda v: "9999999999999") + [contagens()],
    # 05/01/2026 to 06/01/2026: nothing qualifies
    "vazio.txt": [cabecalho("20260105", "20260106", "D"),
                  trailer("00000000000", "00000000000", "00000000000", "00000000000")],
}

for nome, registros in ARQUIVOS.items():
    with open(os.path.join(AQUI, nome), "wb") as f:
        for r in registros:
            assert len(r) == 130
            f.write(r.encode("cp1252") + b"\r\n")
