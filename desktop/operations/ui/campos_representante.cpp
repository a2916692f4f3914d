/*
 * Describes a representative's fields in one table and builds, reads and fills the edit boxes from
 * it. Each entry carries a pointer to the member it shows, so reading and writing are the same
 * loop in opposite directions. Boxes are matched to fields by position alone, so callers must keep
 * their box list in table order.
 */
#include "campos_representante.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace quelvar {

const QList<CampoRepresentante>& CamposRepresentante() {
    static const QList<CampoRepresentante> c = {
        {"txnome", "Nome do Representante", 60, &DadosRepresentante::nome},
        {"txtelefone", "Telefone", 15, &DadosRepresentante::telefone},
        // The column holds 20 characters.
        {"txcpf", "CPF", 20, &DadosRepresentante::cpf},
        {"txrg", "RG", 15, &DadosRepresentante::rg},
        {"txendereco", "Endereço", 60, &DadosRepresentante::endereco},
        {"txcidade", "Cidade", 15, &DadosRepresentante::cidade},
        {"txbairro", "Bairro", 15, &DadosRepresentante::bairro},
        {"txuf", "UF", 15, &DadosRepresentante::uf},
        {"txcep", "CEP", 15, &DadosRepresentante::cep},
        {"txcelular", "Celular", 15, &DadosRepresentante::celular},
        {"txpx_desagio", "% Desagio", 15, &DadosRepresentante::px_desagio},
        {"txobservacoes", "Observações", 15, &DadosRepresentante::observacoes},
    };
    return c;
}

QLineEdit* CriaCaixaRepresentante(QWidget* pai, const CampoRepresentante& c) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(QLatin1String(c.caixa));
    e->setMaxLength(c.limite);
    // Comparing the member pointer singles out the CPF entry without relying on its position or
    // name. The pattern also accepts an empty text, and the box owns the validator.
    if (c.coluna == &DadosRepresentante::cpf)
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
    return e;
}

DadosRepresentante LeCaixasRepresentante(const QList<QLineEdit*>& caixas) {
    DadosRepresentante d;
    // Stops at the shorter of the two lists: with 5 boxes only the first 5 members are read and
    // the rest stay empty.
    for (int i = 0; i < CamposRepresentante().size() && i < caixas.size(); ++i)
        d.*(CamposRepresentante()[i].coluna) = caixas[i]->text();
    return d;
}

void EscreveCaixasRepresentante(const QList<QLineEdit*>& caixas, const DadosRepresentante& d) {
    for (int i = 0; i < CamposRepresentante().size() && i < caixas.size(); ++i)
        caixas[i]->setText(d.*(CamposRepresentante()[i].coluna));
}

void PoeCampoRepresentante(QGridLayout* g, int linha, int coluna, QLineEdit* caixa, const char* rotulo) {
    // Each field takes two layout rows: linha 1 puts its label on row 2 and its box on row 3.
    g->addWidget(new QLabel(QString::fromUtf8(rotulo), caixa->parentWidget()), linha * 2, coluna);
    g->addWidget(caixa, linha * 2 + 1, coluna);
}

}  // namespace quelvar
