/*
 * Looks a drawee or an address up when the user leaves the document or postal-code box, writes
 * what it finds into the boxes and picks the box that gets the focus next. Both handlers leave the
 * focus move to `vaiPara`, and show a database error without asking for any move.
 */
#include "caixas_sacado.h"

#include "banco.h"
#include "campos_ficha.h"
#include "checagem_campos.h"
#include "estado.h"
#include "menu.h"

#include <QLineEdit>
#include <QPointer>
#include <QTimer>

namespace quelvar {

void SelecionaTudo(QLineEdit* e) {
    e->selectAll();
    // The second selection waits for the event loop; by then the box may be gone or have lost the
    // focus, so both are tested.
    QTimer::singleShot(0, e, [c = QPointer<QLineEdit>(e)] {
        if (c && c->hasFocus()) c->selectAll();
    });
}

void SaiDocumentoSacado(const CaixasSacado& c, QWidget* seguinte, const VaiPara& vaiPara) {
    const QString digitos = c.txcnpj_cpf->text();
    if (!DocumentoSacadoValido(digitos)) {
        AvisaDocumentoInvalido();
        vaiPara(c.txcnpj_cpf);
        QTimer::singleShot(0, c.txcnpj_cpf, [e = QPointer<QLineEdit>(c.txcnpj_cpf)] {
            if (e && e->hasFocus()) SelecionaTudo(e);
        });
        return;
    }
    try {
        if (const auto s = SacadoDoDocumento(strConn, digitos)) {
            EscreveCaixa(c.txsacado, s->txsacado);
            EscreveCaixa(c.txcep, s->txcep);
            EscreveCaixa(c.txendereco_cob, s->txendereco_cob);
            EscreveCaixa(c.txbairro, s->txbairro);
            EscreveCaixa(c.txpraca_pagto, s->txpraca_pagto);
            EscreveCaixa(c.txuf, s->txuf);
            vaiPara(seguinte);
        } else {
            // The other boxes keep what they held, so the user types over it.
            vaiPara(c.txsacado);
        }
    } catch (const db::Erro& e) {
        MostraErroBanco(e);
    }
}

void SaiCepSacado(const CaixasSacado& c, QWidget* seguinte, const VaiPara& vaiPara) {
    try {
        const CepConferido r = ConfereCep(strConn, c.txcep->text(), c.txendereco_cob->text());
        switch (r.acao) {
        // Nothing to do: neither a box nor the focus changes.
        case CepConferido::Acao::Nada: break;
        case CepConferido::Acao::Endereco: vaiPara(c.txendereco_cob); break;
        case CepConferido::Acao::Preenche:
            EscreveCaixa(c.txendereco_cob, r.txendereco_cob);
            EscreveCaixa(c.txbairro, r.txbairro);
            EscreveCaixa(c.txpraca_pagto, r.txpraca_pagto);
            EscreveCaixa(c.txuf, r.txuf);
            vaiPara(seguinte);
            break;
        }
    } catch (const db::Erro& e) {
        MostraErroBanco(e);
    }
}

}  // namespace quelvar
