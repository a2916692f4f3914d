// Transfer: the fund's transfer program Zizuzedav starts with "/data:<database>".
#include "aplicacao.h"
#include "banco.h"
#include "comportamento_janelas.h"
#include "conexao_transfer.h"
#include "frmInicio.h"
#include "inicio.h"
#include "prompter.h"
#include "prompter_qt.h"

#include <QApplication>
#include <QTextStream>

int main(int argc, char** argv) {
    quelvar::AplicacaoQuelvar app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Transfer"));
    quelvar::InstalaTraducaoQt();
    quelvar::InstalaComportamentoJanelas();
    const QStringList tags = quelvar::SeparaTags(quelvar::TomaLinhaComando(argc, argv));
    quelvar::PrompterQt prompter;
    const bool roteiro = qEnvironmentVariableIsSet("QUELVAR_SMOKE_RUN");
    if (!roteiro) quelvar::instalarPrompter(&prompter);
    quelvar::transfer::frmInicio janela;
    try {
        janela.Form_Load(tags);
    } catch (const quelvar::db::Erro& e) {
        // The driver's own words: never the connection string, which holds the password.
        const QString destino = quelvar::transfer::StringConexaoTransfer(quelvar::cnab::LeDadosConexao(tags));
        quelvar::MsgBox(quelvar::DescricaoFalhaConexao(e, destino), quelvar::Icone::Critico, QStringLiteral("Transfer"));
        return 1;
    }
    // The scripted run of the tests: the boxes as loaded, and the end.
    if (roteiro) {
        QTextStream saida(stdout);
        saida << janela.txEmpresa->text() << '\n' << janela.txData->text() << '\n' << janela.lbver->text() << '\n';
        return 0;
    }
    // Closing the window ends the program.
    janela.show();
    return app.exec();
}
