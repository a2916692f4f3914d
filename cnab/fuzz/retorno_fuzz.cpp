// libFuzzer target for the return loader and record reader: any bytes as a return file,
// read with its own header and with each layout, every record cut, shown, bound as if
// each key matched or not, sorted and reported. Built and run by cnab/fuzz/roda (never
// part of the test suite).
#include "retorno.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho) {
    using namespace quelvar::cnab;
    const QByteArray bytes(reinterpret_cast<const char*>(dados), static_cast<qsizetype>(tamanho));
    ArquivoRetorno a;
    LeTextoRetorno(bytes, &a, true);
    static const int bancos[] = {0, 237, 341, 479, 409, 356, 399, 1};
    const int escolhido = tamanho > 0 ? bancos[dados[0] % 8] : 0;
    for (int banco : {a.BancoArquivo, escolhido}) {
        a.BancoArquivo = banco;
        const QList<RegistroRetorno> regs = LeRegistros(a);
        QList<Vinculo> vinc;
        for (qsizetype i = 0; i < regs.size(); ++i) {
            (void)regs[i].textos();
            const auto chave = ChaveTitulo(regs[i].numero);
            vinc.append({chave.has_value() && (i % 3 != 0), chave.value_or(0), regs[i].docto, regs[i].nossoNumero,
                         {}, {}});
        }
        const auto o = Classifica(Classe::Orfaos, regs, vinc, banco);
        const auto p = Classifica(Classe::Pagos, regs, vinc, banco);
        const auto e = Classifica(Classe::Enviados, regs, vinc, banco);
        const auto g = Classifica(Classe::Ignorados, regs, vinc, banco);
        (void)RelatorioRetorno(regs, o, p, e, g);
    }
    // The field readers on the raw bytes.
    const QString t = QString::fromLatin1(bytes.left(32));
    (void)ValorCentavos(t);
    (void)DataCNAB(t.left(6));
    (void)ChaveTitulo(t);
    return 0;
}
