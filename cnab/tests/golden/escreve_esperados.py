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


# ---- The layouts of db/fixtures/cnab_bancos.sql: copies of the titles above under new
# keys, and Banco Real's own three ----
def copia(novo, n):
    t = dict(TIT[n - 1])
    t["id"] = novo
    return t


def d8(ddmmyy):  # every year here is 20yy
    return ddmmyy[:4] + "20" + ddmmyy[4:]


def tipo(doc):
    return "02" if len(doc) == 14 else "01"


def cid(t, limite=15):  # the scripted answer to "Alterar endereço da Cidade": its first characters
    return SAC[t["sac"]]["cid"][:limite]


def uf(t):  # the scripted answer to "Estado (UF) Irregular": its first 2 characters
    return x(SAC[t["sac"]]["uf"], 2)


def registro_n(campos, tamanho):
    s = ""
    for pos, tam, v in campos:
        assert pos == len(s) + 1, (pos, len(s))
        assert len(v) == tam, (pos, tam, v)
        s += v
    assert len(s) == tamanho
    return s


EMP = "QUELVAR FOMENTO MERCANTIL LTDA"
CNPJ = "12345678000195"


# Unibanco (account 20, agency 0123, account 1234567, number 7): the first title has a note.
def unibanco():
    ag, cc = "0123", "1234567"
    regs = [registro([
        (1, 1, "0"), (2, 1, "1"), (3, 7, "REMESSA"), (10, 2, "01"), (12, 8, "COBRANCA"), (20, 2, "00"),
        (22, 5, b(5)), (27, 4, ag), (31, 7, cc), (38, 9, b(9)), (47, 30, x(EMP, 30)), (77, 3, "409"),
        (80, 8, "UNIBANCO"), (88, 7, b(7)), (95, 6, HOJE), (101, 5, "01600"), (106, 3, "BPI"),
        (109, 286, z(286)), (395, 6, z(6, 1))])]
    for t in [copia(2001, 5), copia(2002, 3)]:
        s, c = SAC[t["sac"]], CLI[t["cli"]]
        regs.append(registro([
            (1, 1, "1"), (2, 2, "02"), (4, 14, CNPJ), (18, 4, ag), (22, 7, cc), (29, 1, "0"), (30, 8, z(8)),
            (38, 25, str(t["id"]).rjust(25)), (63, 11, z(11)), (74, 30, b(30)), (104, 4, "R$14"), (108, 1, "5"),
            (109, 2, "01"), (111, 10, t["docto"].rjust(10)), (121, 6, t["venc"]), (127, 13, z(13, t["cents"])),
            (140, 3, "409"), (143, 1, "0"), (144, 4, z(4)), (148, 2, "01"), (150, 1, "N"), (151, 6, t["emis"]),
            (157, 2, "00"), (159, 2, "00"), (161, 13, z(13, t["juros"])), (174, 6, z(6)), (180, 12, z(12)),
            (192, 15, z(15)), (207, 12, z(12)), (219, 2, tipo(s["doc"])), (221, 14, z(14, s["doc"])),
            (235, 30, x(nome(t), 30)), (265, 10, b(10)), (275, 40, x(endereco(t, 40), 40)),
            (315, 12, x(s["bairro"], 12)), (327, 8, s["cep"]), (335, 15, x(cid(t), 15)), (350, 2, uf(t)),
            (352, 30, x(c["nome"], 30)), (382, 10, z(10)), (392, 2, b(2)), (394, 1, "0"),
            (395, 6, z(6, len(regs) + 1))]))
        if len(t["obs"]) > 2:
            regs.append(registro([
                (1, 1, "2"), (2, 4, ag), (6, 7, cc), (13, 320, x(t["obs"], 320)), (333, 61, b(61)), (394, 1, "1"),
                (395, 6, z(6, len(regs) + 1))]))
    regs.append(registro([(1, 1, "9"), (2, 390, z(390)), (392, 3, "007"), (395, 6, z(6, len(regs) + 1))]))
    return regs


# Banco Nossa Caixa (account 21, agency 1234, account 0012345, agreement 27XYZ, number 12,
# built at 14:05:09): records of 240, three titles.
def nossa_caixa():
    ag, cc, conv = "01234", "0012345", "27"
    regs = [registro_n([
        (1, 3, "151"), (4, 4, "0000"), (8, 1, "0"), (9, 9, b(9)), (18, 1, "1"), (19, 14, CNPJ), (33, 20, b(20)),
        (53, 1, "0"), (54, 5, ag), (59, 4, "0000"), (63, 2, conv), (65, 7, cc), (72, 1, b(1)),
        (73, 30, x(EMP, 30)), (103, 30, x("Banco Nossa Caixa", 30)), (133, 10, b(10)), (143, 1, "1"),
        (144, 8, d8(HOJE)), (152, 6, "140509"), (158, 6, "000012"), (164, 3, "020"), (167, 5, "00000"),
        (172, 69, b(69))], 240),
        registro_n([
        (1, 3, "151"), (4, 4, "0001"), (8, 1, "1"), (9, 1, "R"), (10, 2, "01"), (12, 2, "00"), (14, 3, "020"),
        (17, 1, b(1)), (18, 1, "1"), (19, 15, "0" + CNPJ), (34, 20, b(20)), (54, 1, "0"), (55, 5, ag),
        (60, 4, "0000"), (64, 2, conv), (66, 7, cc), (73, 1, b(1)), (74, 30, x(EMP, 30)), (104, 6, z(6)),
        (110, 74, b(74)), (184, 8, "00000001"), (192, 8, d8(HOJE)), (200, 8, z(8)), (208, 33, b(33))], 240)]
    titulos = [copia(2101, 1), copia(2102, 2), copia(2103, 3)]
    for n, t in enumerate(titulos, 1):
        s, c = SAC[t["sac"]], CLI[t["cli"]]
        regs.append(registro_n([
            (1, 3, "151"), (4, 4, "0001"), (8, 1, "3"), (9, 5, z(5, n)), (14, 1, "P"), (15, 1, b(1)),
            (16, 2, "01"), (18, 1, "0"), (19, 5, ag), (24, 4, "0000"), (28, 2, conv), (30, 7, cc), (37, 5, b(5)),
            (42, 16, z(16)), (58, 2, "01"), (60, 1, "1"), (61, 1, "1"), (62, 1, "1"), (63, 3, b(3)),
            (66, 13, t["docto"].rjust(13)), (79, 8, d8(t["venc"])), (87, 15, z(15, t["cents"])), (102, 6, z(6)),
            (108, 2, "02"), (110, 1, "N"), (111, 8, d8(t["emis"])), (119, 1, "1"), (120, 8, b(8)),
            (128, 15, z(15, t["juros"])), (143, 1, "1"), (144, 8, z(8)), (152, 15, z(15)), (167, 56, b(56)),
            (223, 2, "99"), (225, 4, b(4)), (229, 2, "01"), (231, 3, b(3)), (234, 3, "000"), (237, 4, b(4))], 240))
        regs.append(registro_n([
            (1, 3, "151"), (4, 4, "0001"), (8, 1, "3"), (9, 5, z(5, n)), (14, 1, "Q"), (15, 1, b(1)),
            (16, 2, "01"), (18, 1, tipo(s["doc"])[1]), (19, 15, z(15, s["doc"])), (34, 40, x(nome(t), 40)),
            (74, 40, x(endereco(t, 40), 40)), (114, 15, x(s["bairro"], 15)), (129, 8, s["cep"]),
            (137, 15, x(cid(t), 15)), (152, 2, x(s["uf"], 2)), (154, 1, tipo(c["doc"])[1]),
            (155, 15, z(15, c["doc"])), (170, 40, x(c["nome"], 40)), (210, 31, b(31))], 240))
    regs.append(registro_n([(1, 3, "151"), (4, 4, "0001"), (8, 1, "5"), (9, 9, b(9)), (18, 6, "000003"),
                            (24, 217, b(217))], 240))
    regs.append(registro_n([(1, 3, "151"), (4, 4, "9999"), (8, 1, "9"), (9, 9, b(9)), (18, 6, "000003"),
                            (24, 6, "000005"), (30, 6, "000000"), (36, 205, b(205))], 240))
    return regs


# The bank-487 family: the cnab program's Deutsche Bank layout (account 22, agreement
# 4567890123, number 12) and the desktop's fund remittance (account 26, company code and
# number 15), with the settings portfolio 1, agency 1234, account 56789, digit 0.
CODIGO_FUNDO = "12345678901234567890"


def b487(fundo):
    if fundo:
        codigo, emp, seq, cart, esp = CODIGO_FUNDO, "QUELVAR RECEBIVEIS FIDC", 15, "9", "00002"
        titulos = [copia(2601, 1), copia(2602, 2), copia(2607, 6)]
    else:
        codigo, emp, seq, cart, esp = z(20, "4567890123"), EMP, 12, "1", "00001"
        titulos = [copia(2201, 1), copia(2202, 2), copia(2203, 3)]
    regs = [registro([
        (1, 1, "0"), (2, 1, "1"), (3, 7, "REMESSA"), (10, 2, "01"), (12, 15, x("COBRANCA", 15)), (27, 20, codigo),
        (47, 30, x(emp, 30)), (77, 3, "487"), (80, 15, x("Deutsche Bank", 15)), (95, 6, HOJE), (101, 8, b(8)),
        (109, 2, "MX"), (111, 7, z(7, seq)), (118, 277, b(277)), (395, 6, z(6, 1))])]
    for t in titulos:
        s, c = SAC[t["sac"]], CLI[t["cli"]]
        f = [(1, 1, "1"), (2, 19, b(19)), (21, 1, "0"), (22, 3, cart + "  "), (25, 5, "1234 "), (30, 7, "56789  "),
             (37, 1, "0"), (38, 12, z(12, t["id"])), (50, 1, " "), (51, 2, "01"), (53, 1, " "), (54, 2, "01"),
             (56, 1, " "), (57, 5, esp), (62, 1, " "), (63, 3, "000"), (66, 5, z(5)), (71, 11, z(11)), (82, 1, " "),
             (83, 10, z(10)), (93, 1, "2"), (94, 1, "N"), (95, 11, b(11)), (106, 1, "2"), (107, 2, b(2)),
             (109, 2, "01"), (111, 10, t["docto"].rjust(10)), (121, 6, t["venc"]), (127, 13, z(13, t["cents"])),
             (140, 8, b(8) if fundo else z(8)), (148, 2, "01"), (150, 1, "N"), (151, 6, t["emis"]),
             (157, 4, "0000"), (161, 13, z(13, t["juros"])), (174, 6, z(6)), (180, 13, z(13)), (193, 13, z(13)),
             (206, 13, z(13)), (219, 2, tipo(s["doc"])), (221, 14, z(14, s["doc"])),
             (235, 40, x(s["nome"], 40)), (275, 40, x(s["end"], 40)), (315, 12, b(12)), (327, 8, s["cep"])]
        if fundo:
            f += [(335, 60, b(60))]
        else:
            f += [(335, 46, x(c["nome"], 46)), (381, 14, z(14, c["doc"]))]
        regs.append(registro(f + [(395, 6, z(6, len(regs) + 1))]))
    regs.append(trailer(len(regs) + 1))
    return regs


# Banco Real (account 23, agency 0456, account 7654321, agreement 123456789): 100.00,
# 250.50 and 0.75.
REAL = [
    dict(id=2301, docto="2301", venc="100724", emis="030624", cents=10000, juros=10, sac=1, cli=1),
    dict(id=2302, docto="2302", venc="110724", emis="030624", cents=25050, juros=0, sac=2, cli=2),
    dict(id=2303, docto="2303", venc="120724", emis="030624", cents=75, juros=0, sac=4, cli=3),
]


def real():
    ag, cc = "0456", "7654321"
    regs = [registro([
        (1, 1, "0"), (2, 25, x("1REMESSA01COBRANCA", 25)), (27, 1, "0"), (28, 4, ag), (32, 1, "0"), (33, 7, cc),
        (40, 7, b(7)), (47, 30, x(EMP, 30)), (77, 3, "356"), (80, 15, x("Banco Real", 15)), (95, 6, HOJE),
        (101, 8, "01600BPI"), (109, 286, b(286)), (395, 6, z(6, 1))])]
    for t in REAL:
        s, c = SAC[t["sac"]], CLI[t["cli"]]
        regs.append(registro([
            (1, 1, "1"), (2, 2, "02"), (4, 14, CNPJ), (18, 1, "0"), (19, 4, ag), (23, 1, "0"), (24, 7, cc),
            (31, 7, b(7)), (38, 25, z(25, t["id"])), (63, 2, "00"), (65, 7, z(7)), (72, 1, "0"), (73, 2, "00"),
            (75, 1, "0"), (76, 13, z(13)), (89, 7, b(7)), (96, 9, "123456789"), (105, 3, b(3)), (108, 1, "5"),
            (109, 2, "01"), (111, 10, t["docto"].rjust(10)), (121, 6, t["venc"]), (127, 13, z(13, t["cents"])),
            (140, 3, "356"), (143, 5, z(5)), (148, 2, "01"), (150, 1, "N"), (151, 6, t["emis"]), (157, 2, "00"),
            (159, 2, b(2)), (161, 1, "0"), (162, 12, z(12, t["juros"])), (174, 6, z(6)), (180, 13, z(13)),
            (193, 13, z(13)), (206, 13, z(13)), (219, 2, tipo(s["doc"])), (221, 14, z(14, s["doc"])),
            (235, 40, x(s["nome"], 40)), (275, 40, x(s["end"], 40)), (315, 12, x(s["bairro"], 12)),
            (327, 8, s["cep"]), (335, 15, x(s["cid"], 15)), (350, 2, x(s["uf"], 2)), (352, 40, x(c["nome"], 40)),
            (392, 3, "007"), (395, 6, z(6, len(regs) + 1))]))
    regs.append(registro([(1, 1, "9"), (2, 6, "000003"), (8, 13, z(13, 10000 + 25050 + 75)), (21, 374, b(374)),
                          (395, 6, z(6, len(regs) + 1))]))
    return regs


# HSBC (account 24, agency 0789, account 0012345).
def hsbc():
    ag, cc = "0789", "0012345"
    regs = [registro([
        (1, 1, "0"), (2, 1, "1"), (3, 7, "REMESSA"), (10, 2, "01"), (12, 15, x("COBRANCA", 15)), (27, 1, "0"),
        (28, 4, ag), (32, 2, "55"), (34, 4, ag), (38, 7, cc), (45, 2, b(2)), (47, 30, x(EMP, 30)),
        (77, 3, "399"), (80, 15, x("HSBC", 15)), (95, 6, HOJE), (101, 5, "01600"), (106, 3, "BPI"),
        (109, 2, b(2)), (111, 7, "LANCV08"), (118, 277, b(277)), (395, 6, z(6, 1))])]
    for t in [copia(2401, 1), copia(2402, 2), copia(2403, 4)]:
        s, c = SAC[t["sac"]], CLI[t["cli"]]
        regs.append(registro([
            (1, 1, "1"), (2, 2, "02"), (4, 14, CNPJ), (18, 1, "0"), (19, 4, ag), (23, 2, "55"), (25, 4, ag),
            (29, 7, cc), (36, 2, b(2)), (38, 25, str(t["id"]).rjust(25)), (63, 11, z(11)), (74, 6, z(6)),
            (80, 11, z(11)), (91, 6, z(6)), (97, 11, z(11)), (108, 1, "1"), (109, 2, "01"),
            (111, 10, t["docto"].rjust(10)), (121, 6, t["venc"]), (127, 13, z(13, t["cents"])), (140, 3, "399"),
            (143, 5, z(5)), (148, 2, "01"), (150, 1, "N"), (151, 6, t["emis"]), (157, 2, "00"), (159, 2, "00"),
            (161, 13, z(13, t["juros"])), (174, 6, z(6)), (180, 13, z(13)), (193, 13, z(13)), (206, 13, z(13)),
            (219, 2, tipo(s["doc"])), (221, 14, z(14, s["doc"])), (235, 40, x(nome(t), 40)),
            (275, 38, x(endereco(t, 38), 38)), (313, 2, b(2)), (315, 12, x(s["bairro"], 12)), (327, 8, s["cep"]),
            (335, 15, x(cid(t), 15)), (350, 2, uf(t)), (352, 39, x(c["nome"], 39)), (391, 1, "S"), (392, 2, b(2)),
            (394, 1, "9"), (395, 6, z(6, len(regs) + 1))]))
    regs.append(registro([(1, 1, "9"), (2, 393, z(393)), (395, 6, z(6, len(regs) + 1))]))
    return regs


# Bank 479 (account 25, agreement 12345678, bank name BANKBOSTON): a CNPJ client and a CPF
# client, each document zero-filled to 14.
def b479():
    regs = [registro([
        (1, 1, "0"), (2, 1, "1"), (3, 7, "REMESSA"), (10, 2, "01"), (12, 15, x("COBRANCA", 15)), (27, 2, "00"),
        (29, 1, "1"), (30, 8, "12345678"), (38, 9, b(9)), (47, 30, x("QUELVAR", 30)), (77, 3, "479"),
        (80, 15, x("BANKBOSTON", 15)), (95, 6, HOJE), (101, 5, "01600"), (106, 3, "BPI"), (109, 91, b(91)),
        (200, 8, z(8)), (208, 187, b(187)), (395, 6, z(6, 1))])]
    for t in [copia(2501, 1), copia(2502, 2)]:
        s, c = SAC[t["sac"]], CLI[t["cli"]]
        regs.append(registro([
            (1, 1, "1"), (2, 2, tipo(c["doc"])), (4, 14, z(14, c["doc"])), (18, 20, b(20)),
            (38, 25, str(t["id"]).rjust(25)), (63, 9, z(9)), (72, 11, z(11)), (83, 1, b(1)), (84, 4, "R$  "),
            (88, 20, b(20)), (108, 1, "3"), (109, 2, "01"), (111, 10, t["docto"].rjust(10)), (121, 6, t["venc"]),
            (127, 13, z(13, t["cents"])), (140, 3, "479"), (143, 5, b(5)), (148, 2, "DM"), (150, 1, "N"),
            (151, 6, t["emis"]), (157, 4, "0000"), (161, 13, z(13, t["juros"])), (174, 6, z(6)), (180, 13, z(13)),
            (193, 13, z(13)), (206, 13, z(13)), (219, 2, tipo(s["doc"])), (221, 14, z(14, s["doc"])),
            (235, 40, x(nome(t), 40)), (275, 37, x(endereco(t, 37), 37)), (312, 3, b(3)), (315, 12, b(12)),
            (327, 8, s["cep"]), (335, 15, x(cid(t), 15)), (350, 2, uf(t)), (352, 40, x(c["nome"], 40)),
            (392, 3, b(3)), (395, 6, z(6, len(regs) + 1))]))
    regs.append(trailer(len(regs) + 1))
    return regs


grava("bradesco.rem", bradesco(False, 0))
grava("bradesco_protesto.rem", bradesco(True, 5))
grava("bb12.rem", bb(True))
grava("bb10.rem", bb(False))
grava("itau.rem", itau())
grava("unibanco.rem", unibanco())
grava("nossacaixa.rem", nossa_caixa())
grava("deutsche.rem", b487(False))
grava("fundo_deutsche.rem", b487(True))
grava("real.rem", real())
grava("hsbc.rem", hsbc())
grava("b479.rem", b479())
