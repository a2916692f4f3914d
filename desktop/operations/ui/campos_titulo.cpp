/*
 * Holds the logic behind the boxes of a title form: filling the lists, filtering keys, looking up
 * the drawee and the postal code, and gathering everything for saving. All functions work on a
 * CaixasTitulo given by the caller and keep no state here; what must last between calls sits in
 * two dynamic properties of txcnpj_cpf. BuscaSacadoDoTitulo sets these marks, SacadoEsquecido
 * removes them, and the save check and LeCaixasTitulo rely on them, so a look-up has to come
 * before a save for the drawee to count as loaded.
 */
#include "campos_titulo.h"

#include "banco.h"
#include "campos_ficha.h"
#include "checagem_campos.h"
#include "comportamento_janelas.h"
#include "datas.h"
#include "digitacao.h"
#include "estado.h"
#include "formatos.h"
#include "janelas.h"
#include "menu.h"
#include "prompter.h"
#include "teclas.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSqlQuery>
#include <algorithm>

namespace quelvar {

namespace {
// Kept on the document's box: the document the drawee's boxes stand for since its last
// look-up, and whether they hold that drawee's record as loaded.
const char* const kSacadoDe = "quelvarSacadoDe";
// False together with a non-empty kSacadoDe means looked up and not on file; both unset means no
// look-up yet. BuscaSacadoDoTitulo treats these two cases differently.
const char* const kSacadoCarregado = "quelvarSacadoCarregado";
}  // namespace

void PreencheChecagem(const QList<QComboBox*>& listas) {
    for (QComboBox* cb : listas) {
        cb->clear();
        cb->addItem(QStringLiteral("Sim"), 1);
        cb->addItem(QStringLiteral("Não"), 0);
        // Index 1 is "Não", whose data is 0. Index and data run in opposite directions here, so
        // code that resets a list should search by data, as ProximoTituloCaixas does.
        cb->setCurrentIndex(1);
    }
}

void PreencheEspecies(QComboBox* txesp) {
    txesp->clear();
    const std::pair<const char*, int> especies[] = {{"D", 2}, {"C", 1}, {"N", 3}, {"O", 4}};
    // The data is the code that LeCaixasTitulo reads into esp, and it does not follow the list
    // position: the default, "D" at index 0, gives 2.
    for (const auto& [sigla, dado] : especies) txesp->addItem(QLatin1String(sigla), dado);
    txesp->setCurrentIndex(0);
}

void PreencheMensagensCnab(QComboBox* txCNAB_obs) {
    txCNAB_obs->clear();
    try {
        QSqlQuery q = db::executar(strConn, QStringLiteral("SELECT SQL_NO_CACHE * from mensagem_cnab ORDER BY mensagem"));
        while (q.next())
            txCNAB_obs->addItem(q.value(QStringLiteral("mensagem")).toString(),
                                q.value(QStringLiteral("mensagem_id")).toLongLong());
    } catch (const db::Erro& e) {
        MostraErroBanco(e);
    }
    // Qt selects the first item added to an empty list, so the selection and the text are cleared
    // afterwards; otherwise the first message would go into the title unasked. This also runs
    // after a failed query, which leaves the box blank.
    txCNAB_obs->setCurrentIndex(-1);
    txCNAB_obs->setEditText(QString());
}

QString MoraDaEmpresa() {
    // An open configuration window wins over the stored default, so a rate typed there counts at
    // once. The database is asked only when that window or its txmora box is not found, and a
    // failure there gives an empty text without a message.
    if (QWidget* config = Janelas::achar(QStringLiteral("frm_config_empresa")))
        if (auto* mora = config->findChild<QLineEdit*>(QStringLiteral("txmora"))) return MoraDaConfiguracao(mora->text());
    try {
        return MoraPadrao(strConn);
    } catch (const db::Erro&) {
        return {};
    }
}

TituloDigitado LeCaixasTitulo(const CaixasTitulo& c) {
    TituloDigitado t;
    t.txordem = c.txordem->text();
    t.txvalor = c.txvalor->text();
    t.txdocto = c.txdocto->text();
    t.txvencimento = c.txvencimento->text();
    t.esp = c.txesp->currentData().toInt();
    t.txbanco = c.txbanco->text();
    t.txagencia = c.txagencia->text();
    t.txcmp = c.txcmp->text();
    t.txmora = c.txmora->text();
    t.txdesc_2 = c.txdesc_2->text();
    t.txcustodia = c.txcustodia->text();
    t.txcnpj_cpf = c.txcnpj_cpf->text();
    t.txsacado = c.txsacado->text();
    t.txTelefone = c.txTelefone->text();
    t.txnome_pessoa = c.txnome_pessoa->text();
    t.txemissao = c.txemissao->text();
    t.txcep = c.txcep->text();
    t.txendereco_cob = c.txendereco_cob->text();
    t.txbairro = c.txbairro->text();
    t.txpraca_pagto = c.txpraca_pagto->text();
    t.txuf = c.txuf->text();
    t.txCNAB_obs = c.txCNAB_obs->currentText();
    t.txobservacao = c.txobservacao->text();
    t.lbCMC7 = c.lbCMC7->text();
    // Set only when the boxes were filled from a record. It names the document that was looked up,
    // which may differ from txcnpj_cpf if that text was changed since.
    if (c.txcnpj_cpf->property(kSacadoCarregado).toBool())
        t.sacadoCarregadoDe = c.txcnpj_cpf->property(kSacadoDe).toString();
    t.nota_fiscal_original = c.nota_fiscal_original->currentData().toInt();
    t.nota_fiscal_xerox = c.nota_fiscal_xerox->currentData().toInt();
    t.canhoto_original = c.canhoto_original->currentData().toInt();
    t.porte_documento = c.porte_documento->currentData().toInt();
    t.restritivo = c.restritivo->currentData().toInt();
    t.notificacao = c.notificacao->currentData().toInt();
    return t;
}

void ProximoTituloCaixas(const CaixasTitulo& c) {
    // Looks for the data 0 ("Não") and not for a fixed index.
    for (QComboBox* cb : c.checagem()) cb->setCurrentIndex(cb->findData(0));
    for (QLabel* l : {c.lbvencidos, c.lbpagosatraso, c.lbavencer, c.lbliquidados, c.lbprimeiraoper, c.lbultimaoper})
        l->clear();
}

// Returns true when the key has been dealt with and must not reach the box. The order matters:
// Enter is handled first, Escape is let through before any filter can swallow it, and the
// character filters come last.
bool TeclaDoTitulo(const CaixasTitulo& c, QObject* o, QKeyEvent* k, const std::function<void()>& segue,
                   const std::function<void()>& salva) {
    const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
    if (enter && o == c.txobservacao) {
        salva();
        return true;
    }
    if (enter && (o == c.txagencia || o == c.txcmp || o == c.txdocto || o == c.txdesc_2 || o == c.txcustodia)) {
        segue();
        return true;
    }
    if (k->key() == Qt::Key_Escape) return false;
    if (enviaMaiuscula(o, k)) return true;
    qint16 codigo = codigoTecla(k);
    if (codigo == 0) return false;
    const QList<const QObject*> numeros{c.txordem, c.txvencimento, c.txbanco,     c.txagencia,
                                        c.txcmp,   c.txcep,        c.txcnpj_cpf, c.txemissao};
    QList<const QObject*> valores{c.txmora, c.txdesc_2, c.txcustodia, c.Text1};
    // txvalor is filtered as a value only for forms that ask for it; elsewhere its keys pass
    // through.
    if (c.valorSoValores) valores << c.txvalor;
    // A filter result of 0 means the character is refused, so the key is reported as handled and
    // never typed.
    if (numeros.contains(o)) return SoNumeros(codigo) == 0;
    if (valores.contains(o)) return SoValores(codigo) == 0;
    return false;
}

// Tests for the exact length, so with txbanco "12" gives false and "123" gives true. Boxes outside
// the table never count as full.
bool CaixaCheia(const CaixasTitulo& c, QObject* o) {
    const std::pair<QLineEdit*, int> cheios[] = {{c.txbanco, 3}, {c.txagencia, 4}, {c.txcmp, 3}, {c.txcep, 8}};
    for (const auto& [caixa, tamanho] : cheios)
        if (o == caixa && caixa->text().size() == tamanho) {
            AvancouSozinha(caixa);
            return true;
        }
    return false;
}

bool SacadoPorCarregar(const CaixasTitulo& c) {
    // An unset property reads as an empty string, so an empty box that was never looked up has
    // nothing to load, while any typed document does until its look-up.
    return c.txcnpj_cpf->property(kSacadoDe).toString() != c.txcnpj_cpf->text();
}

QStringList TextosDoSacado(const CaixasTitulo& c) {
    QStringList t;
    for (const QLineEdit* e : {c.txsacado, c.txTelefone, c.txnome_pessoa, c.txcep, c.txendereco_cob, c.txbairro,
                               c.txpraca_pagto, c.txuf})
        t << e->text();
    return t;
}

// Returns true when the save may go on. A pending look-up is run first, and if it changes any
// drawee text the save stops so the user can see the new data; the next save passes, since the
// document is then no longer pending.
bool SacadoConferidoAntesDeSalvar(const CaixasTitulo& c, const std::function<void()>& busca) {
    // BuscaSacadoDoTitulo leaves the marks alone for an invalid document, so searching here could
    // never settle it; such a document passes this check unsearched.
    if (!SacadoPorCarregar(c) || !DocumentoSacadoValido(c.txcnpj_cpf->text())) return true;
    const QStringList antes = TextosDoSacado(c);
    busca();
    // Still pending after the search means the look-up did not complete, so nothing is saved on
    // unconfirmed data.
    if (SacadoPorCarregar(c)) return false;
    if (TextosDoSacado(c) == antes) return true;
    MsgBox(kSacadoTrocadoAoSalvar, Icone::Exclamacao, QStringLiteral("Atenção"));
    return false;
}

void SacadoEsquecido(const CaixasTitulo& c) {
    // Setting an invalid QVariant removes a dynamic property, which brings back the state before
    // any look-up.
    c.txcnpj_cpf->setProperty(kSacadoDe, QVariant());
    c.txcnpj_cpf->setProperty(kSacadoCarregado, QVariant());
}

SacadoDoTitulo BuscaSacadoDoTitulo(const CaixasTitulo& c, const QDate& hoje, bool outroTitulo) {
    const QString digitos = c.txcnpj_cpf->text();
    if (!DocumentoSacadoValido(digitos)) return SacadoDoTitulo::Invalido;
    const QString de = c.txcnpj_cpf->property(kSacadoDe).toString();
    const bool mesmo = de == digitos;
    const bool carregado = c.txcnpj_cpf->property(kSacadoCarregado).toBool();
    // The boxes were looked up for a document not on file: what they hold was typed for a
    // new drawee, and a corrected document is still that drawee.
    const bool digitadoParaNovo = !de.isEmpty() && !carregado && !outroTitulo;
    SacadoDoTitulo r = SacadoDoTitulo::Novo;
    try {
        if (const auto s = SacadoDoDocumento(strConn, digitos)) {
            r = SacadoDoTitulo::Conhecido;
            c.txcnpj_cpf->setProperty(kSacadoDe, digitos);
            c.txcnpj_cpf->setProperty(kSacadoCarregado, true);
            EscreveCaixa(c.txTelefone, s->txTelefone);
            EscreveCaixa(c.txnome_pessoa, s->txnome_pessoa);
            EscreveCaixa(c.txsacado, s->txsacado);
            // The postal code before the address: changing it empties the address.
            EscreveCaixa(c.txcep, s->txcep);
            EscreveCaixa(c.txendereco_cob, s->txendereco_cob);
            EscreveCaixa(c.txbairro, s->txbairro);
            EscreveCaixa(c.txpraca_pagto, s->txpraca_pagto);
            EscreveCaixa(c.txuf, s->txuf);
            c.lbprimeiraoper->setText(s->lbprimeiraoper);
            c.lbultimaoper->setText(s->lbultimaoper);
        } else {
            // What was typed for this new drawee stays, also under a corrected document;
            // another drawee's record, or another title's drawee, goes whole.
            if (!mesmo && !digitadoParaNovo) {
                for (QLineEdit* e :
                     {c.txendereco_cob, c.txcep, c.txTelefone, c.txnome_pessoa, c.txbairro, c.txpraca_pagto})
                    e->clear();
                // These three go only if they came from a loaded record. On a first look-up, a
                // name typed before the document therefore stays.
                if (carregado) {
                    c.txsacado->clear();
                    c.txuf->clear();
                    c.lbultimaoper->clear();
                }
            }
            c.txcnpj_cpf->setProperty(kSacadoDe, digitos);
            c.txcnpj_cpf->setProperty(kSacadoCarregado, false);
            c.lbprimeiraoper->setText(textoData(hoje));
        }
        // Runs for known and new drawees alike, after the marks are set: if it fails, the result
        // is Erro although the drawee's boxes are already filled.
        const HistoricoSacado h = HistoricoDoSacado(strConn, digitos, hoje);
        c.lbliquidados->setText(h.lbliquidados);
        c.lbavencer->setText(h.lbavencer);
        c.lbvencidos->setText(h.lbvencidos);
        c.lbpagosatraso->setText(h.lbpagosatraso);
    } catch (const db::Erro& e) {
        MostraErroBanco(e);
        return SacadoDoTitulo::Erro;
    }
    return r;
}

// Returns the address box when ConfereCep asks for it, txuf after filling the address from the
// postal code, and null when there is nothing to do or the query failed.
QWidget* CepDoTitulo(const CaixasTitulo& c) {
    try {
        const CepConferido r = ConfereCep(strConn, c.txcep->text(), c.txendereco_cob->text());
        switch (r.acao) {
        case CepConferido::Acao::Nada: return nullptr;
        case CepConferido::Acao::Endereco: return c.txendereco_cob;
        case CepConferido::Acao::Preenche:
            EscreveCaixa(c.txendereco_cob, r.txendereco_cob);
            EscreveCaixa(c.txbairro, r.txbairro);
            EscreveCaixa(c.txpraca_pagto, r.txpraca_pagto);
            EscreveCaixa(c.txuf, r.txuf);
            return c.txuf;
        }
    } catch (const db::Erro& e) {
        MostraErroBanco(e);
    }
    return nullptr;
}

}  // namespace quelvar
