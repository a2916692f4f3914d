#include "frm_mora.h"

#include "lancamentos_antigos.h"
#include "banco.h"
#include "datas.h"
#include "estado.h"
#include "formatos.h"
#include "menu.h"
#include "estorno.h"
#include "mora_recebida.h"
#include "planilha_modelo.h"
#include "prompter.h"
#include "relogio.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace quelvar {

frm_mora::frm_mora()
    : JanelaAcaoTitulo(QStringLiteral("Incluir Pagamento de Mora"), QStringLiteral("Detalhes do Titulo"),
                       QStringLiteral("Data do Lançamento")) {
    txmora = new QLineEdit(this);
    txmora->setObjectName(QStringLiteral("txmora"));
    grade()->addWidget(new QLabel(QStringLiteral("Valor da Mora"), this), 0, 0);
    grade()->addWidget(txmora, 0, 1);
    // The amount leads the chain, so the window opens in it. Made after the base's boxes, it
    // is put after the date and then the date after it: setTabOrder alone takes the cycle
    // (amount, date) as already in order and leaves the date first.
    setTabOrder(txdata_dev, txmora);
    setTabOrder(txmora, txdata_dev);
    setTabOrder(txdata_dev, txobservacao);
    setTabOrder(txobservacao, cmdSalva);
    txdata_dev->setText(textoData(relogio().hoje()));
    termina();
}

void frm_mora::Carregadoc(qint64 digitacao_id, qint64 Conta_id, const QDate& Data_baixa) {
    std::optional<TituloMora> t;
    try {
        t = CarregaTituloMora(strConn, digitacao_id);
    } catch (const db::Erro& e) {
        MostraErroBanco(e);
        return;
    }
    if (!t) return;
    TituloEstorno mostrado;
    mostrado.digitacao_id = t->digitacao_id;
    mostrado.sacado = t->sacado;
    mostrado.docto = t->docto;
    mostrado.nome = t->nome;
    mostrado.valor = t->valor;
    mostraTitulo(mostrado);
    defineTagSalva(QString::number(Conta_id));
    txdata_dev->setText(textoData(Data_baixa));
    txmora->setText(MostraValor(t->proposta));
}

void frm_mora::cmdSalva_Click() {
    qint64 id = 0;
    // Nothing loaded: no title and no account to post to.
    if (!idCarregado(id)) return;
    PagamentoMora p;
    p.digitacao_id = id;
    p.data = lerDataDigitada(txdata_dev->text());
    const std::optional<Moeda> mora = LeMoraDigitada(txmora->text());
    if (!mora || !p.data.isValid()) {
        MsgBox(QStringLiteral("Preencha os campos corretamente"), Icone::Critico, QStringLiteral("Erro!"));
        txmora->setFocus();
        return;
    }
    p.mora = *mora;
    p.observacao = txobservacao->text();
    ResultadoMora r;
    QString detalhe, confirmado;
    for (;;) {
        try {
            r = RegistraMoraRecebida(p, &detalhe, confirmado);
        } catch (const db::Erro& e) {
            // Rolled back whole: the window keeps what was typed for another try.
            MostraErroBanco(e);
            return;
        }
        // Asked with nothing written; the save decides again under its lock.
        if (r != ResultadoMora::AntigoPergunta || detalhe == confirmado) break;
        const std::optional<QString> resposta = RespondePerguntaAntiga(detalhe);
        if (!resposta) return;
        confirmado = *resposta;
    }
    if (r != ResultadoMora::Gravada) {
        MsgBox(MensagemMora(r, detalhe), Icone::Exclamacao, QStringLiteral("Atenção!"));
        return;
    }
    hide();
}

}  // namespace quelvar
