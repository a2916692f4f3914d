/*
 * Runs the commands of the menu items: cache status, log export, client deletion, starting other
 * programs and the version box. RegistraComandosNavegacao binds each handler to its item's name in
 * RegistroAlvos, so it must run before the items can be used. The handlers get no arguments from
 * the menu but read the shared strConn, T_database, IDR_CLIENTE and Recebiveis, and they talk to
 * the user in message boxes. Database errors are not caught here and pass to the caller.
 */
#include "comandos_menu.h"

#include "alvos.h"
#include "banco.h"
#include "estado.h"
#include "inicio.h"
#include "log_geral.h"
#include "pastas.h"
#include "prompter.h"
#include "relogio.h"
#include "cp1252.h"
#include "valores_sql.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlQuery>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quelvar {
namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Writes the whole file readable by its owner only, replacing an earlier one.
bool gravaArquivoPrivado(const QString& caminho, const QByteArray& conteudo) {
    // The mode 0600 counts only when open creates the file, so fchmod below covers one that was
    // already there. O_CLOEXEC keeps the descriptor from programs this process starts.
    const int fd = ::open(QFile::encodeName(caminho).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    // An earlier file of that name may have had wider rights.
    bool ok = ::fchmod(fd, 0600) == 0;
    qsizetype feito = 0;
    while (ok && feito < conteudo.size()) {
        // write may take fewer bytes than asked, so feito tracks how far it got. EINTR only means
        // a signal came first, and the same part is tried again.
        const ssize_t n = ::write(fd, conteudo.constData() + feito, static_cast<size_t>(conteudo.size() - feito));
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
        } else {
            feito += n;
        }
    }
    // Some file systems report a failed write only on close, so its result counts too.
    if (::close(fd) != 0) ok = false;
    return ok;
}

}  // namespace

// Starts a program named relative to the program folder, and tells the user when it cannot.
// "recebiveis_transf/Transfer.exe" is sought as Transfer.exe in the recebiveis_transf subfolder; a
// bare name has the path "." and is sought in the program folder itself. The messages show the
// name without .exe.
bool IniciaProgramaMenu(const QString& arquivo, EstiloJanela estilo) {
    const QFileInfo rel(arquivo);
    const QString pasta =
        rel.path() == QLatin1String(".") ? PastaPrograma() : PastaPrograma() + QLatin1Char('/') + rel.path();
    QString nome = rel.fileName();
    if (nome.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive)) nome.chop(4);
    const QString caminho = ProgramaNaPasta(pasta, rel.fileName());
    if (caminho.isEmpty()) {
        MsgBox(QStringLiteral("O programa ") + nome + QStringLiteral(" não foi encontrado em ") +
                   QDir::toNativeSeparators(pasta) + QLatin1Char('.'),
               Icone::Exclamacao, QStringLiteral("Programa não encontrado"));
        return false;
    }
    // The database name travels as one argument, whatever it holds.
    if (lancador().iniciar(caminho, {QStringLiteral("/data:") + T_database}, estilo) == 0) {
        MsgBox(QStringLiteral("O programa ") + nome + QStringLiteral(" não pôde ser iniciado."), Icone::Exclamacao,
               QStringLiteral("Programa não iniciado"));
        return false;
    }
    return true;
}

void mnuCache_Click() {
    QSqlQuery q = db::executar(strConn, QStringLiteral("SHOW STATUS WHERE Variable_name LIKE ?"),
                               {QStringLiteral("Qcache%")});
    QString texto;
    while (q.next()) texto += q.value(0).toString() + QStringLiteral(" = ") + q.value(1).toString() + kCrLf;
    prompter().mensagem(texto, Botoes::Ok, Icone::Informacao, QStringLiteral("Cache"));
}

// Accepts digits with an optional plus sign and blanks around them: " +500 " gives 500. An empty
// text, "-5" or "5.0" gives no value, and so does a number too large for 64 bits, which matches
// the pattern but fails in toLongLong.
std::optional<qint64> NumeroDeTransacoes(const QString& resposta) {
    static const QRegularExpression inteiro(QStringLiteral("^\\s*\\+?([0-9]+)\\s*$"));
    const QRegularExpressionMatch m = inteiro.match(resposta);
    if (!m.hasMatch()) return std::nullopt;
    bool ok = false;
    const qint64 n = m.captured(1).toLongLong(&ok);
    if (!ok) return std::nullopt;
    return n;
}

QString NomeArquivoLog(const QDateTime& agora) {
    return QStringLiteral("Log em ") + agora.toString(QStringLiteral("yyyy_dd_MM HH_mm_ss")) + QStringLiteral(".txt");
}

// Midnight is shown as the date alone; an invalid value, as a NULL column gives, becomes an empty
// text.
QString TextoDataHoraPadrao(const QDateTime& t) {
    if (!t.isValid()) return {};
    const QString data = t.date().toString(QStringLiteral("dd/MM/yyyy"));
    if (t.time() == QTime(0, 0)) return data;
    return data + QLatin1Char(' ') + t.time().toString(QStringLiteral("HH:mm:ss"));
}

QString mnuRecLog_Click() {
    const std::optional<QString> resposta =
        prompter().entrada(QStringLiteral("Número de transações"), QStringLiteral("Gravar LOG"), QStringLiteral("500"));
    // Cancelling counts as an empty entry, so it ends in the same error message as a wrong one.
    const QString digitado = resposta.value_or(QString());
    const std::optional<qint64> linhas = NumeroDeTransacoes(digitado);
    if (!linhas) {
        prompter().mensagem(QStringLiteral("A entrada ") + digitado + QStringLiteral(" não é válida"), Botoes::Ok,
                            Icone::Critico, QStringLiteral("Erro!"));
        return {};
    }
    // The same keys the writer enciphers with.
    const ChavesLog chaves = ChavesLogGeral();
    // Placeholders are bound in the order they appear: the key for historico, the key for user,
    // then the limit. AES_DECRYPT can give NULL for a value it cannot decipher, which then shows
    // as an empty text.
    QSqlQuery q = db::executar(
        strConn,
        QStringLiteral("SELECT SQL_NO_CACHE CAST(AES_DECRYPT(UNHEX(historico), ?) AS CHAR) AS historico, "
                       "CAST(AES_DECRYPT(UNHEX(`user`), ?) AS CHAR) AS usuario, data_trans "
                       "FROM log_geral ORDER BY data_trans DESC LIMIT ?"),
        {chaves.historico, chaves.usuario, *linhas});
    QString corpo;
    // Stays false for an empty log and also for an entry of 0, which makes LIMIT 0.
    bool algum = false;
    while (q.next()) {
        algum = true;
        corpo += QLatin1Char('>') + TextoDataHoraPadrao(q.value(2).toDateTime()) + QStringLiteral(" - ") +
                 q.value(1).toString() + kCrLf + q.value(0).toString() + kCrLf;
    }
    if (!algum) {
        prompter().mensagem(QStringLiteral("Erro ao gravar o log (EOF = True)"), Botoes::Ok, Icone::Critico,
                            QStringLiteral("Erro"));
        return {};
    }
    const QDateTime agora = relogio().agora();
    const QString caminho = QDir(PastaUsuario()).filePath(NomeArquivoLog(agora));
    const QString texto = QStringLiteral("Log ") + TextoDataHoraPadrao(agora) + kCrLf + kCrLf + corpo;
    if (!gravaArquivoPrivado(caminho, ParaCp1252(texto))) {
        prompter().mensagem(QStringLiteral("Não foi possível gravar o arquivo ") + caminho, Botoes::Ok, Icone::Critico,
                            QStringLiteral("Erro"));
        return {};
    }
    prompter().mensagem(QStringLiteral("Log Gravado com sucesso em: ") + kCrLf + caminho, Botoes::Ok,
                        Icone::Informacao, QStringLiteral("Parabéns"));
    return caminho;
}

namespace {
const QString kContagemAbertos =
    QStringLiteral("SELECT SQL_NO_CACHE COUNT(*) As Total From digitacao WHERE cli_id = ?  AND baixado = 0");
}  // namespace

bool ClienteTemTitulosAbertos(qint64 cli_id) {
    const QVariant total = db::escalar(strConn, kContagemAbertos, {id64(cli_id)});
    return total.isValid() && total.toString() != QLatin1String("0");
}

// Deletes the current client's rows from four tables, if it has no open titles. The count runs
// twice: first without locks, to stop before asking, then inside the transaction, where it
// decides. The result is true only once the commit is done.
bool mnuexcluiCli_Click(const std::function<void()>& fechaCliente) {
    // Kept in a local: fechaCliente runs before the deletes and may change IDR_CLIENTE.
    const qint64 id = IDR_CLIENTE;
    const QString& contagem = kContagemAbertos;
    const QVariant total = db::escalar(strConn, contagem, {id});
    // Open titles: nothing is asked or said.
    if (total.isValid() && total.toString() != QLatin1String("0")) return false;
    const QString titulo = QStringLiteral("ATENÇÃO");
    if (Pergunta(QStringLiteral("Deseja EXLUIR DEFINITIVAMENTE o cliente selecionado?"), Botoes::YesNo,
                 Icone::Critico, titulo, 2) != Resposta::Yes)
        return false;
    if (Pergunta(QStringLiteral("Deseja REALMENTE EXLUIR DEFINITIVAMENTE o cliente selecionado?"), Botoes::YesNo,
                 Icone::Critico, titulo, 2) != Resposta::Yes)
        return false;
    if (fechaCliente) fechaCliente();
    db::Transacao t(strConn);
    // Counted again with the client and its open titles locked: a title another
    // workstation saved since the first count keeps the client.
    db::executar(strConn, QStringLiteral("SELECT SQL_NO_CACHE cli_id FROM clientes WHERE cli_id = ? FOR UPDATE"), {id});
    if (db::escalar(strConn, contagem + QStringLiteral(" FOR UPDATE"), {id}).toLongLong() != 0) {
        MsgBox(QStringLiteral("O cliente tem títulos em aberto e não foi excluído."), Icone::Critico, titulo);
        return false;
    }
    // Table names cannot be bound as values, so they come from this fixed list and are joined into
    // the text.
    for (const char* tabela : {"clientes", "cli_dados", "cli_dados_socios", "cli_dados_fiador"})
        db::executar(strConn, QStringLiteral("DELETE FROM ") + QLatin1String(tabela) + QStringLiteral(" WHERE cli_id = ?"),
                     {id});
    t.commit();
    return true;
}

// The first launch's result is not looked at: if that program cannot start, the user is told and
// the rest still runs.
void mnuComunicReceb_Click() {
    // The updater runs in both modes, before the mode is looked at.
    IniciaProgramaMenu(QStringLiteral("QuelvarUpdater.exe"), EstiloJanela::MinimizadaSemFoco);
    if (Recebiveis) {
        MsgBox(QStringLiteral("A enviar arquivo do Fundo de Recebíveis"), Icone::Informacao, QStringLiteral("Arquivo"));
        IniciaProgramaMenu(QStringLiteral("recebiveis_transf/Transfer.exe"), EstiloJanela::Normal);
    } else {
        MsgBox(QStringLiteral("Olá, esta função é apenas para transmissão de arquivos para o Fundo de Recebíveis.") +
                   kCrLf + QStringLiteral("Você está a utilizar o sistema de Zizuzedav"),
               Icone::Informacao, QStringLiteral("Pequeno engano"));
    }
}

void mnuTeste_Click() {
    IniciaProgramaMenu(QStringLiteral("QuelvarDaemonZizuzedav.exe"), EstiloJanela::NormalSemFoco);
    IniciaProgramaMenu(QStringLiteral("QuelvarUpdater.exe"), EstiloJanela::MinimizadaSemFoco);
}

// Each part is padded to three digits: 1, 2 and 34 give "Versão: 001.002.034". A longer number
// keeps all its digits.
QString TextoVersao(int maior, int menor, int revisao) {
    const auto tres = [](int n) { return QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0')); };
    return QStringLiteral("Versão: ") + tres(maior) + QLatin1Char('.') + tres(menor) + QLatin1Char('.') + tres(revisao);
}

void mnuVersao_Click() {
    // No title: the box takes the program's own.
    MsgBox(TextoVersao(kVersaoMaior, kVersaoMenor, kVersaoRevisao), Icone::Nenhum, QString());
}

// Each lambda takes no arguments, which selects the std::function<void()> overload. FechaCliente
// is looked up when the item is chosen, so it may be registered after this runs.
void RegistraComandosNavegacao() {
    RegistroAlvos::registrar(QStringLiteral("mnuCache"), [] { mnuCache_Click(); });
    RegistroAlvos::registrar(QStringLiteral("mnuRecLog"), [] { mnuRecLog_Click(); });
    RegistroAlvos::registrar(QStringLiteral("mnuexcluiCli"), [] {
        mnuexcluiCli_Click([] { RegistroAlvos::chamar(QStringLiteral("FechaCliente")); });
    });
    RegistroAlvos::registrar(QStringLiteral("mnuComunicReceb"), [] { mnuComunicReceb_Click(); });
    RegistroAlvos::registrar(QStringLiteral("mnuTeste"), [] { mnuTeste_Click(); });
    RegistroAlvos::registrar(QStringLiteral("mnuVersao"), [] { mnuVersao_Click(); });
}

}  // namespace quelvar
