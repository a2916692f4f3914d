#!/usr/bin/env python3
# The bank return files of the cnab tests, placed field by field from the return layout
# tables (positions 1-based, both ends included). Each record's title key is cut from
# the matching remittance in ../golden, where the bank writes it back; amounts and dates
# are the fixture's values (db/fixtures/cnab.sql) written by hand.
# Per file: 02 confirmed, 03 rejected, 06 paid twice (05/03/2007 with a 2,50 discount;
# 07/03/2007 with 1,23 late interest and a 1,00 discount), 09, 10, 14, 24, and a record
# whose key matches no title.
import os

AQUI = os.path.dirname(os.path.abspath(__file__))
GOLDEN = os.path.join(AQUI, "..", "golden")

# suffix: (amount in cents, due date ddmmyy) of titles x01..x08
TITULOS = {1: (123456, "150724"), 2: (50, "100130"), 3: (100000, "010824"), 4: (30000, "200724"),
           5: (100000, "210724"), 6: (100000, "220724"), 7: (1500, "230724"), 8: (1001, "240724")}
DOCTOS = {1: "12/345-6", 2: "7788", 3: "NF-2024/00", 4: "55", 5: "99/1", 6: "106", 7: "107", 8: "108"}


def registro(campos):
    r = [" "] * 400
    for (ini, fim), valor in campos.items():
        largura = fim - ini + 1
        assert len(valor) == largura, (ini, fim, valor)
        r[ini - 1:fim] = list(valor)
    return "".join(r)


def num(v, largura):
    return str(v).zfill(largura)


def txt(v, largura):
    return v.ljust(largura)[:largura]


def chaves(remessa, ini, fim):
    """Title key field of each detail of the remittance, by suffix."""
    with open(os.path.join(GOLDEN, remessa), "rb") as f:
        linhas = f.read().split(b"\r\n")
    r = {}
    for l in linhas:
        if l[:1] in (b"1", b"7"):
            campo = l[ini - 1:fim].decode("cp1252")
            r[int(campo.strip()) % 100] = campo
    return r


def cabecalho(banco, nome):
    return registro({(1, 1): "0", (2, 2): "2", (3, 9): "RETORNO", (10, 11): "01", (12, 26): txt("COBRANCA", 15),
                     (27, 46): num(4567890, 20), (47, 76): txt("QUELVAR FOMENTO MERCANTIL LTDA", 30),
                     (77, 79): banco, (80, 94): txt(nome, 15), (95, 100): "120307", (109, 113): "00042",
                     (395, 400): "000001"})


# (suffix, code, paid date, paid cents, late interest, discount, bank's own number)
OCORRENCIAS = [
    (1, "02", "", 0, 0, 0, "12345678901"),
    (2, "03", "", 0, 0, 0, ""),
    (3, "06", "050307", 99750, 0, 250, "22222222222"),
    (4, "06", "070307", 30023, 123, 100, "33333333333"),
    (5, "09", "", 0, 0, 0, ""),
    (6, "10", "", 0, 0, 0, ""),
    (7, "14", "", 0, 0, 0, ""),
    (8, "24", "", 0, 0, 0, ""),
]


def detalhe(banco, chave, ini_chave, suf, cod, pago, vpago, mora, desc, nn, tipo="1"):
    valor, venc = TITULOS.get(suf, (777, "010107"))
    c = {(1, 1): tipo, (ini_chave, ini_chave + 24): chave, (109, 110): cod,
         (117, 126): txt(DOCTOS.get(suf, "SEMTITULO"), 10), (147, 152): venc, (153, 165): num(valor, 13),
         (254, 266): num(vpago, 13), (267, 279): num(mora, 13)}
    if banco in ("237", "341"):
        c[(127, 146) if banco == "237" else (127, 134)] = txt(nn, 20 if banco == "237" else 8)
        c[(176, 188)] = txt("ENTRADA", 13)
        c[(295, 295)] = "A"
        c[(241, 253)] = num(desc, 13)
        c[(280, 292)] = num(0, 13)
        c[(189, 201)] = num(0, 13)
        c[(296, 301)] = pago or "000000"
    else:  # bank 1
        if tipo == "7":
            c[(64, 80)] = txt(nn, 17)
        else:
            c[(63, 74)] = txt(nn, 12)
        c[(241, 253)] = num(desc, 13)
        c[(189, 201)] = num(0, 13)
        c[(111, 116)] = pago or "000000"
    if banco == "341" and cod in ("02", "23"):
        c[(127, 134)] = txt(nn[:8], 8)
    return registro(c)


def escreve(nome, banco, banco_nome, remessa, ini_chave, tipo="1", extras=()):
    ks = chaves(remessa, ini_chave, ini_chave + 24)
    linhas = [cabecalho(banco, banco_nome)]
    for suf, cod, pago, vpago, mora, desc, nn in list(OCORRENCIAS) + list(extras):
        linhas.append(detalhe(banco, ks[suf], ini_chave, suf, cod, pago, vpago, mora, desc, nn, tipo))
    # A key no title has.
    sem = "999999".rjust(25, "0") if banco != "341" else "999999".rjust(25)
    linhas.append(detalhe(banco, sem, ini_chave, 0, "06", "070307", 777, 0, 0, "", tipo))
    linhas.append(registro({(1, 1): "9", (395, 400): num(len(linhas) + 1, 6)}))
    with open(os.path.join(AQUI, nome), "wb") as f:
        f.write(("\r\n".join(linhas) + "\r\n").encode("cp1252"))


escreve("bradesco.ret", "237", "BRADESCO", "bradesco.rem", 38)
escreve("bb12.ret", "001", "BANCO DO BRASIL", "bb12.rem", 38)
escreve("bb10.ret", "001", "BANCO DO BRASIL", "bb10.rem", 39, tipo="7")
escreve("itau.ret", "341", "BANCO ITAU SA", "itau.rem", 38, extras=[(7, "23", "", 0, 0, 0, "77777777")])


# Banks 409, 356 and 399 share one detail layout; 479 has its own. Their titles are the
# copies of cnab_bancos.sql, keyed by the full id.
OUTROS_TITULOS = {2001: (100000, "210724", "99/1"), 2002: (100000, "010824", "NF-2024/00"),
                  2301: (10000, "100724", "2301"), 2302: (25050, "110724", "23/02"), 2303: (75, "120724", "2303"),
                  2401: (123456, "150724", "12/345-6"), 2402: (50, "100130", "7788"), 2403: (30000, "200724", "55"),
                  2501: (123456, "150724", "12/345-6"), 2502: (50, "100130", "7788")}


def detalhe_outro(banco, chave, ident, cod, pago, vpago, mora, desc, nn):
    valor, venc, docto = OUTROS_TITULOS.get(ident, (777, "010107", "SEMTITULO"))
    c = {(1, 1): "1", (38, 62): chave, (109, 110): cod, (117, 126): txt(docto, 10), (147, 152): venc,
         (153, 165): num(valor, 13), (254, 266): num(vpago, 13), (267, 279): num(mora, 13)}
    if banco == "479":
        c[(127, 146)] = txt(nn, 20)
        c[(176, 188)] = txt("ENTRADA", 13)
        c[(295, 295)] = "A"
        c[(228, 240)] = num(desc, 13)
        # Where the other layouts keep the discount: 479 must not read it.
        c[(241, 253)] = num(99999, 13)
        c[(280, 285)] = pago or "000000"
    else:
        c[(127, 137)] = txt(nn, 11)
        c[(241, 253)] = num(desc, 13)
        c[(189, 201)] = num(0 if banco == "399" else 150, 13)
        c[(111, 116)] = pago or "000000"
    return registro(c)


def escreve_outro(nome, banco, banco_nome, remessa, ocorrencias):
    ks = chaves(remessa, 38, 62)
    linhas = [cabecalho(banco, banco_nome)]
    for ident, cod, pago, vpago, mora, desc, nn in ocorrencias:
        chave = ks[ident % 100] if ident in OUTROS_TITULOS else "999999".rjust(25, "0" if banco == "356" else " ")
        linhas.append(detalhe_outro(banco, chave, ident, cod, pago, vpago, mora, desc, nn))
    linhas.append(registro({(1, 1): "9", (395, 400): num(len(linhas) + 1, 6)}))
    with open(os.path.join(AQUI, nome), "wb") as f:
        f.write(("\r\n".join(linhas) + "\r\n").encode("cp1252"))


# (title, code, paid date, paid cents, late interest, discount, bank's own number); 0 is a
# key no title has.
escreve_outro("unibanco.ret", "409", "UNIBANCO", "unibanco.rem", [
    (2001, "02", "", 0, 0, 0, "40912345678"),
    (2002, "06", "050307", 99875, 125, 250, ""),
    (2001, "09", "", 0, 0, 0, ""),
    (0, "06", "070307", 777, 0, 0, "")])
escreve_outro("real.ret", "356", "BANCO REAL", "real.rem", [
    (2301, "03", "", 0, 0, 0, ""),
    (2302, "06", "070307", 25050, 0, 0, ""),
    (2303, "02", "", 0, 0, 0, "35600000003"),
    (2302, "14", "", 0, 0, 0, ""),
    (0, "06", "070307", 777, 0, 0, "")])
escreve_outro("hsbc.ret", "399", "HSBC", "hsbc.rem", [
    (2401, "02", "", 0, 0, 0, "39900000001"),
    (2402, "06", "050307", 0, 0, 250, ""),
    (2403, "06", "070307", 30023, 123, 100, ""),
    (0, "06", "070307", 777, 0, 0, "")])
escreve_outro("b479.ret", "479", "BANKBOSTON", "b479.rem", [
    (2501, "06", "070307", 123556, 200, 100, "47900000000000000001"),
    (2502, "03", "", 0, 0, 0, ""),
    (2502, "24", "", 0, 0, 0, ""),
    (0, "06", "070307", 777, 0, 0, "")])


# Paid Bradesco records whose amounts cannot all be read: 103 a face value with a comma,
# 104 interest with a blank inside, 105 a letter in the discount, 107 a blank face value;
# 106 paid with interest and discount left blank (0), 108 with no document number.
def troca(reg, ini, fim, valor):
    assert len(valor) == fim - ini + 1, (ini, fim, valor)
    return reg[:ini - 1] + valor + reg[fim:]


def escreve_ilegivel():
    ks = chaves("bradesco.rem", 38, 62)
    pago = lambda suf, vpago, mora, desc, nn: detalhe("237", ks[suf], 38, suf, "06", "070307", vpago, mora, desc, nn)
    linhas = [cabecalho("237", "BRADESCO"),
              troca(pago(3, 100000, 0, 0, "22222222222"), 153, 165, "00000010000,0"),
              troca(pago(4, 30000, 0, 0, "33333333333"), 267, 279, "0000000001 23"),
              troca(pago(5, 100000, 0, 0, "44444444444"), 241, 253, "000000000010O"),
              troca(troca(pago(6, 100000, 0, 0, "66666666666"), 267, 279, " " * 13), 241, 253, " " * 13),
              troca(pago(7, 1500, 0, 0, "77777777777"), 153, 165, " " * 13),
              troca(pago(8, 901, 0, 100, "88888888888"), 117, 126, " " * 10)]
    linhas.append(registro({(1, 1): "9", (395, 400): num(len(linhas) + 1, 6)}))
    with open(os.path.join(AQUI, "bradesco_ilegivel.ret"), "wb") as f:
        f.write(("\r\n".join(linhas) + "\r\n").encode("cp1252"))


escreve_ilegivel()


# Paid Bradesco records whose face value (153-165) is not the stored title's: 102
# unreadable; 103 1.000.000,00 for 1.000,00; 104 one cent above (300,01), 105 one cent
# below (999,99) and 108 10,01 for 10,005: a rounding; 106 two cents above, 107 two below.
def escreve_valores():
    ks = chaves("bradesco.rem", 38, 62)
    linhas = [cabecalho("237", "BRADESCO")]
    for suf, face in [(2, "0000000000,50"), (3, num(100000000, 13)), (4, num(30001, 13)), (5, num(99999, 13)),
                      (6, num(100002, 13)), (7, num(1498, 13)), (8, num(1001, 13))]:
        reg = detalhe("237", ks[suf], 38, suf, "06", "070307", 0, 0, 0, num(suf, 11))
        linhas.append(troca(troca(reg, 153, 165, face), 254, 266, face if face.isdigit() else num(50, 13)))
    linhas.append(registro({(1, 1): "9", (395, 400): num(len(linhas) + 1, 6)}))
    with open(os.path.join(AQUI, "bradesco_valores.ret"), "wb") as f:
        f.write(("\r\n".join(linhas) + "\r\n").encode("cp1252"))


escreve_valores()
