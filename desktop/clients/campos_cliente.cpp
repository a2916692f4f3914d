/*
 * Converts between what the database stores and what the record windows show, in both directions,
 * for dates, CPFs, plain texts and money. Readers turn NULL into an empty text, or zero for
 * numbers. Writers hand on text they cannot convert as it is, instead of dropping it. Money typed
 * by the user is read by one function, which the rewriting of a field falls back on, and save
 * errors from the database end in one shared message.
 */
#include "campos_cliente.h"

#include "banco.h"
#include "cpfcnpj.h"
#include "datas.h"
#include "formatos.h"
#include "numeros.h"
#include "prompter.h"

#include <cmath>
#include <stdexcept>

namespace quelvar {

QString NormalizaData(const QString& texto) {
    if (texto.isEmpty()) return {};
    const QString d = FormataData(texto);
    if (d.size() == 10 && lerDataDigitada(d).isValid()) return d;
    // A single stray character is cleared without a warning.
    if (texto.size() >= 2)
        prompter().mensagem(QStringLiteral("A Entrada: '") + texto +
                                QStringLiteral("' não foi reconhecida como uma data válida"),
                            Botoes::Ok, Icone::Exclamacao, QStringLiteral("Atenção"));
    return {};
}

QString DataDoBanco(const QVariant& valor) {
    if (valor.isNull()) return {};
    return textoData(valor.toDate());
}

QVariant DataParaBanco(const QString& texto) {
    // Only the ten-character form is parsed here; a shorter entry is bound as text, so typed dates
    // need NormalizaData first.
    const QDate d = texto.size() == 10 ? lerDataDigitada(texto) : QDate();
    return d.isValid() ? QVariant(d) : QVariant(texto);
}

QString TextoDoBanco(const QVariant& valor) {
    return valor.isNull() ? QString() : valor.toString();
}

double NumeroDoBanco(const QVariant& valor) {
    if (valor.isNull()) return 0;
    if (valor.typeId() == QMetaType::QString) return valor.toString().toDouble();
    return valor.toDouble();
}

QVariant CpfArmazenado(const QString& mascarado) {
    try {
        // The code has at most 12 digits for a CPF, far below 2^53, so a double holds it exactly
        // and llround gives the same integer.
        return QVariant::fromValue(static_cast<qulonglong>(std::llround(CodigoCPFCNPJ(mascarado))));
    } catch (const std::invalid_argument&) {
        return QVariant(mascarado);
    }
}

QString CpfDaMascara(const QString& armazenado) {
    bool numero = false;
    armazenado.toULongLong(&numero);
    // Twelve characters are the leading 1 plus 11 digits: "101234567890" is shown as
    // "012.345.678-90". The 1 is what keeps a leading zero in the stored number.
    if (armazenado.size() != 12 || !numero) return QStringLiteral("___.___.___-__");
    return FormataArroba(CPFCNPJDoCodigo(armazenado), QStringLiteral("@@@.@@@.@@@-@@"));
}

QString FormaMoeda(double valor) {
    const QString n = FormatarNumero(std::isfinite(valor) ? valor : 0.0, 2, true);
    // Moves the sign in front of the symbol: "-1,50" becomes "-R$ 1,50". Infinity and NaN were
    // already replaced by zero.
    if (n.startsWith(u'-')) return QStringLiteral("-R$ ") + n.mid(1);
    return QStringLiteral("R$ ") + n;
}

double ValorDoCampo(const QString& texto) {
    try {
        if (const auto m = Moeda::deTexto(texto)) return m->paraDouble();
    } catch (const std::exception&) {
        // Beyond the range of Moeda: the plain reading still gives the amount.
    }
    return LerNumero(texto).value_or(0.0);
}

QString ReescreveMoeda(const QString& texto) {
    if (auto moeda = MoedaDoTexto(texto)) return *std::move(moeda);
    // Text that does not read as an amount ends here as "R$ 0,00".
    return FormaMoeda(ValorDoCampo(texto));
}

void MostraErroGravacao(qint64 numero, const QString& descricao, const QString& origem) {
    const QString crlf = QStringLiteral("\r\n");
    prompter().mensagem(
        QStringLiteral("Não foi Possível Realizar sua Requisição, um Erro ocorreu durante o Processamento.") + crlf +
            QStringLiteral("Se o erro persistir reinicie seu Computador") + crlf + QStringLiteral("Erro: ") +
            QString::number(numero) + crlf + QStringLiteral("Descrição: ") + descricao + crlf +
            QStringLiteral("Componente: ") + origem,
        Botoes::Ok, Icone::Critico, QStringLiteral("Atenção"));
}

void MostraErroGravacao(const db::Erro& e) { MostraErroGravacao(e.numero(), e.texto(), QStringLiteral("QODBC")); }

}  // namespace quelvar
