#!/usr/bin/env python3
# The expected remittance files of the cnab tests, written field by field from the
# banks' layout tables and from the values of db/fixtures/cnab.sql as read by hand
# (clock pinned to 10/03/2026; shortened names as the tests' scripted prompt answers).
# Run it after changing the fixture or a layout table; the tests compare byte for byte.
import os

HOJE = "100326"
AQUI = os.path.dirname(os.path.abspath(__file__))

# The titles of each account, in the order of their keys (suffix 1..8).
# doc: document number; cents/juros: value and daily interest in centavos; emis: issue
# date (a NULL one is today); sac: drawee; cli: client.
SAC = {
    1: dict(doc="33000167000101", nome="SACADO CNPJ AÇÚCAR LTDA", end="RUA A, 100", cid="SAO PAULO",
            bairro="CENTRO", cep="01310100", uf="SP"),
    2: dict(doc="52998224725", nome="MARIA APARECIDA DOS SANTOS OLIVEIRA LIMA",
            end="AVENIDA BRIGADEIRO FARIA LIMA, 1500 A", cid="SAO JOSE CAMPOS", bairro="JARDIM PAULI",
            cep="12345678", uf="SP"),
    3: dict(doc="11144477735", nome="JOSE CARLOS PEREIRA DA SILVA E FILHOS MEI",
            end="RUA PROFESSOR ANTONIO DE OLIVEIRA, 999", cid="CAMPOS DO JORDAO", bairro="VILA MADALENA",
            cep="12460000", uf="SP"),
    4: dict(doc="45997418000153", nome="COMERCIAL DE ALIMENTOS BOA VIS",
            end="RUA DOUTOR JOAQUIM NABUCO DE ARAUJO, 432", cid="CURITIBA", bairro="VILA ?ODZ",
            cep="80000000", uf="PR"),
    5: dict(doc="45997418000234", nome="DISTRIBUIDORA DE PECAS SAO JOAO",
            end="AVENIDA PRESIDENTE JUSCELINO KUBITSCHEK 1", cid="BRASILIA", bairro="", cep="70000000", uf=""),
}
CLI = {
    1: dict(nome="CLIENTE CNPJ COMERCIO LTDA", doc="11222333000181"),
    2: dict(nome="JOAO SILVA", doc="12345678909"),
    3: dict(nome="CLIENTE COM NOME MUITO LONGO PARA O REGISTRO", doc="98765432000198"),
}
TIT = [
    dict(n=1, docto="123456", venc="150724", emis="010624", cents=123456, juros=123, sac=1, cli=1, obs="AB"),
    dict(n=2, docto="7788", venc="100130", emis=HOJE, cents=50, juros=0, sac=2, cli=2, obs="ABC"),
    dict(n=3, docto="NF20240001", venc="010824", emis="050624", cents=100000, juros=0, sac=3, cli=3, obs=""),
    dict(n=4, docto="55", venc="200724", emis="020624", cents=30000, juros=20, sac=4, cli=1, obs=""),
    dict(n=5, docto="991", venc="210724", emis="020624", cents=100000, juros=67, sac=5, cli=1,
         obs="PROTESTAR APOS 5 DIAS"),
    dict(n=6, docto="106", venc="220724", emis="020624", cents=100000, juros=100, sac=1, cli=2, obs=""),
    dict(n=7, docto="107", venc="230724", emis="020624", cents=1500, juros=1, sac=2, cli=2, obs=""),
    dict(n=8, docto="108", venc="240724", emis="020624", cents=1001, juros=0, sac=4, cli=1, obs=""),
]
NOME_ENCURTADO = "JOSE CARLOS PEREIRA"  # the scripted answer to "Alterar nome do Sacado"


def nome(t):
    n = SAC[t["sac"]]["nome"]
    return NOME_ENCURTADO if len(n) > 40 else n


def endereco(t, limite):
    e = SAC[t["sac"]]["end"]
    return e[:limite]  # the scripted answer to "Alterar endereço do Sacado": its first characters


def registro(campos):
    """campos: (first position, length, text); each must start where the last ended."""
    s = ""
    for pos, tam, v in campos:
        assert pos == len(s) + 1, (pos, len(s))
        assert len(v) == tam, (pos, tam, v)
        s += v
    assert len(s) == 400
    return s


def z(n, v=""):  # number zero-filled to n
    v = str(v)
    assert len(v) <= n
    return v.rjust(n, "0")


def b(n):
    return " " * n


def x(v, n):  # text, blank-filled on the right, cut
    return v[:n].ljust(n)


def trailer(seq):
    return registro([(1, 1, "9"), (2, 393, b(393)), (395, 6, z(6, seq))])


def grava(nome_arquivo, registros):
    with open(os.path.join(AQUI, nome_arquivo), "wb") as f:
        for r in registros:
            f.write(r.encode("cp1252") + b"\r\n")


# ---- Bradesco (account 10, number 15; typing dates June 2024) ----
def bradesco(protesto, dias):
    ag, cc = "1234", "0012345"
    regs = [registro([
        (1, 1, "0"), (2, 1, "1"), (3, 7, "REMESSA"), (10, 2, "01"), (12, 15, x("COBRANCA", 15)),
        (27, 20, z(20, "4567890")), (47, 30, x("QUELVAR FOMENTO MERCANTIL LTDA", 30)), (77, 3, "237"),
        (80, 15, x("BRADESCO", 15)), (95, 6, HOJE), (101, 8, b(8)), (109, 2, "MX"), (111, 7, z(7, 15)),
        (118, 277, b(277)), (395, 6, z(6, 1))])]
    for t in TIT:
        s, c = SAC[t["sac"]], CLI[t["cli"]]
        regs.append(registro([
            (1, 1, "1"), (2, 5, z(5)), (7, 1, b(1)), (8, 5, z(5)), (13, 7, z(7)), (20, 1, b(1)), (21, 1, "0"),
            (22, 8, z(8, ag)), (30, 8, z(8, "12345")), (38, 25, z(25, 100 + t["n"])), (63, 3, z(3)),
            (66, 5, z(5)), (71, 11, z(11)), (82, 1, b(1)), (83, 10, z(10)), (93, 1, "1"), (94, 1, b(1)),
            (95, 10, b(10)), (105, 1, "R"), (106, 1, "1"), (107, 2, b(2)), (109, 2, "01"),
            (111, 10, t["docto"].rjust(10)), (121, 6, t["venc"]), (127, 13, z(13, t["cents"])),
            (140, 3, "000"), (143, 5, z(5)), (148, 2, "01"), (150, 1, "N"), (151, 6, t["emis"]),
            (157, 2, "06" if protesto else "00"), (159, 2, z(2, dias) if protesto else "00"),
            (161, 13, z(13, t["juros"])), (174, 6, z(6)), (180, 13, z(13)), (193, 13, z(13)), (206, 13, z(13)),
            (219, 2, "02" if len(s["doc"]) == 14 else "01"), (221, 14, z(14, s["doc"])),
            (235, 40, x(nome(t), 40)), (275, 40, x(endereco(t, 40), 40)), (315, 12, b(12)),
            (327, 8, s["cep"]), (335, 15, z(15, "0" + c["doc"])), (350, 2, b(2)), (352, 43, x(c["nome"], 43)),
            (395, 6, z(6, len(regs) + 1))]))
        if len(t["obs"]) > 2:
            regs.append(registro([
                (1, 1, "2"), (2, 320, x(t["obs"], 320)), (322, 45, b(45)), (367, 8, z(8, ag)),
                (375, 8, z(8, "12345")), (383, 11, z(11)), (394, 1, "0"), (395, 6, z(6, len(regs) + 1))]))
    regs.append(trailer(len(regs) + 1))
    return regs


# ---- Banco do Brasil: 11 (123456ABC019, agency 12345, account 123456X) and 12
# (1234567890, agency 4321, account 98765); number 1 ----
def bb(doze):
    conv = "123456ABC019" if doze else "1234567890"
    ag, ccn, ccd = ("12345", "123456", "X") if doze else ("4321", "9876", "5")
    base = 200 if doze else 300
    cab = [(1, 1, "0"), (2, 1, "1"), (3, 7, "REMESSA"), (10, 2, "01"), (12, 8, "COBRANCA"), (20, 7, b(7)),
           (27, 5, z(5, ag)), (32, 8, z(8, ccn)), (40, 1, ccd), (41, 6, conv[:6] if doze else z(6)),
           (47, 30, x("EMPRESA TESTE", 30)), (77, 18, "001BANCO DO BRASIL"), (95, 6, HOJE), (101, 7, z(7, 1))]
    if doze:
        cab += [(108, 287, b(287))]
    else:
        cab += [(108, 22, b(22)), (130, 7, conv[:7]), (137, 258, b(258))]
    regs = [registro(cab + [(395, 6, z(6, 1))])]
    for t in TIT:
        s, c = SAC[t["sac"]], CLI[t["cli"]]
        f = [(1, 1, "1" if doze else "7"), (2, 2, "02"), (4, 14, "12345678000195"), (18, 5, z(5, ag)),
             (23, 8, z(8, ccn)), (31, 1, ccd)]
        if doze:
            f += [(32, 6, conv[:6]), (38, 25, z(25, base + t["n"])), (63, 11, z(11)), (74, 1, "0"), (75, 2, "00"),
                  (77, 2, "00"), (79, 3, b(3)), (82, 1, "A"), (83, 6, conv[-6:]), (89, 1, "0"), (90, 5, z(5))]
        else:
            f += [(32, 7, conv[:7]), (39, 25, z(25, base + t["n"])), (64, 17, z(17)), (81, 2, "00"), (83, 2, "00"),
                  (85, 3, b(3)), (88, 1, "A"), (89, 3, b(3)), (92, 3, conv[-3:])]
        f += [(95, 1, "0"), (96, 6, z(6)), (102, 5, b(5)), (107, 2, "11" if doze else conv[-2:]), (109, 2, "01"),
              (111, 10, t["docto"].rjust(10)), (121, 6, t["venc"]), (127, 13, z(13, t["cents"])), (140, 3, "001"),
              (143, 4, z(4)), (147, 1, " "), (148, 2, "01"), (150, 1, "N"), (151, 6, t["emis"]), (157, 2, "00"),
              (159, 2, "00"), (161, 13, z(13, t["juros"])), (174, 6, z(6)), (180, 13, z(13)), (193, 13, z(13)),
              (206, 13, z(13)), (219, 2, "02" if len(s["doc"]) == 14 else "01"), (221, 14, z(14, s["doc"])),
              (235, 37, x(nome(t), 37)), (272, 3, b(3)), (275, 37, x(endereco(t, 37), 37)), (312, 15, b(15)),
              (327, 8, s["cep"]), (335, 15, x(s["cid"], 15)), (350, 2, x(s["uf"], 2)),
              (352, 40, x(c["nome"][:25] + " " + z(14, c["doc"]), 40)), (392, 2, "00"), (394, 1, " "),
              (395, 6, z(6, len(regs) + 1))]
        regs.append(registro(f))
    regs.append(trailer(len(regs) + 1))
    return regs


# ---- Itaú (account 13, bank 0341, agreement 109, number 4) ----
def itau():
    ag, cc = "1500", "123456"
    regs = [registro([
        (1, 1, "0"), (2, 1, "1"), (3, 7, "REMESSA"), (10, 2, "01"), (12, 15, x("COBRANCA", 15)), (27, 4, ag),
        (31, 2, "00"), (33, 6, cc), (39, 8, b(8)), (47, 30, x("QUELVAR", 30)), (77, 3, "341"),
        (80, 15, x("BANCO ITAU SA", 15)), (95, 6, HOJE), (101, 294, b(294)), (395, 6, z(6, 1))])]
    for t in TIT:
        s, c = SAC[t["sac"]], CLI[t["cli"]]
        regs.append(registro([
            (1, 1, "1"), (2, 2, "04" if len(c["doc"]) == 14 else "03"), (4, 14, z(14, c["doc"])), (18, 4, ag),
            (22, 2, "00"), (24, 6, cc), (30, 4, b(4)), (34, 4, "0000"), (38, 25, str(400 + t["n"]).rjust(25)),
            (63, 8, z(8)), (71, 13, z(13)), (84, 3, "109"), (87, 21, b(21)), (108, 1, "I"), (109, 2, "01"),
            (111, 10, t["docto"].rjust(10)), (121, 6, t["venc"]), (127, 13, z(13, t["cents"])), (140, 3, "341"),
            (143, 5, z(5)), (148, 2, "01"), (150, 1, "N"), (151, 6, t["emis"]), (157, 4, b(4)),
            (161, 13, z(13, t["juros"])), (174, 6, z(6)), (180, 13, z(13)), (193, 13, z(13)), (206, 13, z(13)),
            (219, 2, "02" if len(s["doc"]) == 14 else "01"), (221, 14, z(14, s["doc"])),
            (235, 30, x(nome(t), 30)), (265, 10, b(10)), (275, 40, x(endereco(t, 40), 40)),
            (315, 12, x(s["bairro"], 12)), (327, 8, s["cep"]), (335, 15, x(s["cid"], 15)), (350, 2, x(s["uf"], 2)),
            (352, 30, x(c["nome"], 30)), (382, 4, b(4)), (386, 6, z(6)), (392, 2, "00"), (394, 1, " "),
            (395, 6, z(6, len(regs) + 1))]))
    regs.append(trailer(len(regs) + 1))
    return regs


grava("bradesco.rem", bradesco(False, 0))
grava("bradesco_protesto.rem", bradesco(True, 5))
grava("bb12.rem", bb(True))
grava("bb10.rem", bb(False))
grava("itau.rem", itau())
