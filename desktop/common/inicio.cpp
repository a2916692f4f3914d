/*
 * Brings the program from its command line to an open database connection. TomaLinhaComando yields
 * the text; EstabeleceConexao splits it into items, joins them with stored, file or typed
 * settings, and leaves the results in shared globals (T_host, T_user, T_senha, T_database,
 * Recebiveis, strConn, strConnCCF). AbreConexaoInicial opens strConn, so it must come after that.
 * When the open throws, FalhaConexaoInicio words the failure by the driver's text and ends the
 * program.
 */
#include "inicio.h"

#include "banco.h"
#include "destino_conexao.h"
#include "estado.h"
#include "pastas.h"
#include "programa.h"
#include "prompter.h"
#include "registro.h"
#include "relogio.h"
#include "senha.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <cmath>
#include <utility>
#include <vector>

namespace quelvar {
namespace {

// The first start writes under these keys and later starts read them back. With another name for
// kChaveVersao, a configured machine would find no Registro and go through the first start again.
const char* kChaveConexao = "Software\\Quelvar\\Conexao";
const char* kChaveVersao = "Software\\Quelvar\\Versao";
const char* kChaveConfig = "Software\\Quelvar\\Config";

void trace(const QString& rotulo) { GravaDebug(QStringLiteral("Sub Main() ") + rotulo); }

// Integer part of "0" followed by the text; false when that is not a number.
bool parteInteira(const QString& texto, long long* valor) {
    bool ok = false;
    // The leading "0" makes an empty text read as 0 instead of failing. "1.9" becomes "01.9" and
    // gives 1; "-1" becomes "0-1", which is no number, so negative values are refused.
    const QString t = QStringLiteral("0") + texto.trimmed();
    const double d = t.toDouble(&ok);
    if (!ok || !std::isfinite(d)) return false;
    *valor = static_cast<long long>(std::trunc(d));
    return true;
}

// First line of a first-start file; a missing or empty file reads as empty.
QString primeiraLinha(const QString& nome) {
    QFile f(QDir(PastaPrograma()).filePath(QStringLiteral("arquivos/") + nome));
    if (!f.open(QIODevice::ReadOnly)) return {};
    // Only line ends are taken off, "\r\n" included; blanks at either end of the value are kept.
    QByteArray linha = f.readLine();
    while (linha.endsWith('\n') || linha.endsWith('\r')) linha.chop(1);
    return QString::fromLocal8Bit(linha);
}

// Callers go on without checking, as if their input were good, so this must not return:
// EncerraPrograma has to end the program here.
[[noreturn]] void linhaIlegivel(const QString& motivo) {
    trace(QStringLiteral("ERRO ") + motivo);
    prompter().mensagem(motivo, Botoes::Ok, Icone::Critico, QStringLiteral("Zizuzedav"));
    EncerraPrograma(1);
}

}  // namespace

// Fixed widths let codes compare like versions as long as each part stays below 1000: 1.0.1 gives
// 1001000001 and 1.2.0 gives 1001002000.
double CodigoVersao(int maior, int menor, int revisao) {
    const QString digitos = QStringLiteral("1%1%2%3")
                                .arg(maior, 3, 10, QLatin1Char('0'))
                                .arg(menor, 3, 10, QLatin1Char('0'))
                                .arg(revisao, 3, 10, QLatin1Char('0'));
    return digitos.toDouble();
}

// The day comes before the month, so stamps sorted as text do not follow the calendar from one
// month to the next.
QString Carimbo(const QDateTime& t) { return t.toString(QStringLiteral("yyyyddMM HHmmss")); }

void LeModoDebug() {
    long long v = 0;
    // A missing, unreadable or other value means off; only an integer part of 1 turns the trace
    // mode on.
    ModoDebug = parteInteira(GetString(HKEY_CURRENT_USER, kChaveConfig, QStringLiteral("Debug")), &v) && v == 1 ? 1 : 0;
    CarimboLog = Carimbo(relogio().agora());
    trace(QStringLiteral("DataHorario"));
}

QString TomaLinhaComando(int argc, char** argv) {
    // The line as bytes, and where each byte lives in argv (-1: the blank put between two
    // arguments).
    QByteArray linha;
    // One entry for each byte of linha, so the two must grow together. The map is by byte and not
    // by character because argv is overwritten byte by byte, and an accented letter may take
    // several.
    std::vector<std::pair<int, size_t>> origem;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) {
            linha += ' ';
            origem.emplace_back(-1, 0);
        }
        for (size_t b = 0; argv[i][b] != '\0'; ++b) {
            linha += argv[i][b];
            origem.emplace_back(i, b);
        }
    }
    const QString texto = QString::fromLocal8Bit(linha);
    // An item runs from its "/" to the next one; ValorTag takes a "pass" item's value from
    // its fifth character on. Everything after the name is blanked.
    for (qsizetype inicio = linha.indexOf('/'); inicio >= 0;) {
        const qsizetype proximo = linha.indexOf('/', inicio + 1);
        const qsizetype fim = proximo < 0 ? linha.size() : proximo;
        if (linha.mid(inicio + 1, 4) == "pass") {
            // For the arguments "/data:loja" and "/pass:abc" the item starts at byte 11, so bytes
            // 16 to 19 (":abc") are zeroed and the second argument then reads "/pass". A value
            // spread over several arguments is followed into each of them, skipping the added
            // blanks.
            for (qsizetype k = inicio + 5; k < fim; ++k)
                if (origem[k].first >= 0) argv[origem[k].first][origem[k].second] = '\0';
        }
        inicio = proximo;
    }
    return texto;
}

// The first element is the text before the first "/", so "/data:x" gives two elements, "" and
// "data:x". A count of items is therefore one less than the list's size.
QStringList SeparaTags(const QString& linhaComando) { return linhaComando.split(QLatin1Char('/')); }

QString ValorTag(const QStringList& tags, const QString& nome, bool* achou) {
    QString valor;
    bool encontrado = false;
    // The text before the first "/" is never an item.
    for (qsizetype i = 1; i < tags.size(); ++i) {
        // Names have four letters and are matched with their case. A later item of the same name
        // replaces an earlier one.
        if (tags[i].left(4) != nome) continue;
        if (tags[i].size() <= 4)
            linhaIlegivel(QStringLiteral("O item \"%1\" da linha de comando não tem valor.").arg(nome));
        // The character after the name is skipped whatever it is: "data:loja " gives "loja". The
        // trim removes the blank that joined this argument to the next. "data:" counts as found
        // with an empty value, while a bare "data" ends the program above.
        valor = tags[i].mid(5).trimmed();
        encontrado = true;
    }
    if (achou) *achou = encontrado;
    return valor;
}

// A ";" would end the item early and a leading "{" would open a quoted value, so such texts go in
// braces with each "}" doubled: "a;b}c" becomes "{a;b}}c}".
QString ValorConexao(const QString& v) {
    if (!v.contains(QLatin1Char(';')) && !v.contains(QLatin1Char('}')) && !v.startsWith(QLatin1Char('{')))
        return v;
    QString r = v;
    r.replace(QStringLiteral("}"), QStringLiteral("}}"));
    return QLatin1Char('{') + r + QLatin1Char('}');
}

QString PortaConexao() {
    const QString v = GetString(HKEY_CURRENT_USER, kChaveConexao, QStringLiteral("porta")).trimmed();
    bool ok = false;
    // toInt refuses texts such as "33x", and a number outside 1 to 65535, such as 70000, falls
    // back in the same way.
    const int porta = v.toInt(&ok);
    // A missing or unreadable value keeps the server's usual port.
    return ok && porta > 0 && porta <= 65535 ? QString::number(porta) : QStringLiteral("3306");
}

int TempoConexao() {
    const QString v = GetString(HKEY_CURRENT_USER, kChaveConexao, QStringLiteral("tempo_conexao")).trimmed();
    bool ok = false;
    const int s = v.toInt(&ok);
    // A value out of range is not moved to the nearest limit: 7200 gives 15, not 3600.
    return ok && s >= 1 && s <= 3600 ? s : 15;
}

QString LimiteConexao() { return QStringLiteral("CONN_TIMEOUT=") + QString::number(TempoConexao()); }

std::optional<QString> AvisoFalhaConexao(const db::Erro& e, const QString& strConn) {
    // The driver's words for a server that took the connection and sent nothing
    // ("handshake: reading initial communication packet"), or a connect attempt that
    // timed out (system error 110, ETIMEDOUT).
    const QString t = e.texto();
    // The cause is known only from the driver's wording, so these texts must keep matching what
    // the driver writes.
    const bool semResposta = t.contains(QLatin1String("handshake"), Qt::CaseInsensitive) ||
                             t.contains(QLatin1String("system error: 110")) || t.contains(QLatin1String("(110)")) ||
                             t.contains(QLatin1String("timeout expired"), Qt::CaseInsensitive);
    // The connect itself failed: nothing listens on the port. The driver connects without
    // blocking and names the system error of that ("Can't connect to server on '<host>'
    // (115)"), not the refusal.
    const bool recusada = t.contains(QLatin1String("can't connect to"), Qt::CaseInsensitive) ||
                          t.contains(QLatin1String("connection refused"), Qt::CaseInsensitive);
    // Any other failure, a refused login for instance, has no sentence of its own here; callers
    // then fall back on the driver's text.
    if (!semResposta && !recusada) return std::nullopt;
    // Host and port come from the string that failed, not from the T_ globals, so the sentence
    // names the server that was really tried.
    const DestinoConexao d = LeDestinoConexao(strConn);
    const QString host = d.host.isEmpty() ? QStringLiteral("localhost") : d.host;
    const QString porta = d.porta.isEmpty() ? QStringLiteral("3306") : d.porta;
    // A timeout can match both tests: "Can't connect to server on 'x' (110)" holds the refusal's
    // words and the timeout's number. No answer wins then; the same text with (115) is reported as
    // refused.
    if (recusada && !semResposta)
        return QStringLiteral("Nenhum servidor de banco de dados atende em %1, porta %2: a conexão foi recusada. "
                              "Verifique se o servidor está em execução e se o endereço e a porta estão certos nas "
                              "configurações da conexão.")
            .arg(host, porta);
    const int tempo = TempoConexao();
    return QStringLiteral("O servidor de banco de dados em %1, porta %2, não respondeu em %3 %4.")
        .arg(host, porta, QString::number(tempo), tempo == 1 ? QStringLiteral("segundo") : QStringLiteral("segundos"));
}

QString DescricaoFalhaConexao(const db::Erro& e, const QString& strConn) {
    const std::optional<QString> aviso = AvisoFalhaConexao(e, strConn);
    return aviso ? *aviso + QLatin1Char('\n') + e.texto() : e.texto();
}

void AbreConexaoAguardando(const QString& strConn, const std::function<void(bool)>& aguarde) {
    if (aguarde) aguarde(true);
    try {
        db::conexao(strConn);
    } catch (...) {
        // Any exception, not only db::Erro, has to take the wait window down before it travels on.
        if (aguarde) aguarde(false);
        throw;
    }
    // Placed after the try block so that an exception from this call cannot lead to a second
    // aguarde(false).
    if (aguarde) aguarde(false);
}

QString MontaStrConn() {
    // T_database carries the kind of connection in its first four characters. "ODBCloja" gives
    // "DSN=loja", and host, port, user, password and time limit are then left out of the string.
    // "DV25loja" keeps them all but uses the other driver name and the database loja. Without
    // either prefix the whole text is the database name.
    if (T_database.startsWith(QLatin1String("ODBC")))
        return QStringLiteral("DSN=") + ValorConexao(T_database.mid(4));
    if (T_database.startsWith(QLatin1String("DV25")))
        return QStringLiteral("DRIVER={MySQL};Server=") + ValorConexao(T_host) + QStringLiteral(";port=") + PortaConexao() + QStringLiteral(";UID=") +
               ValorConexao(T_user) + QStringLiteral(";PWD=") + ValorConexao(T_senha) + QStringLiteral(";database=") +
               ValorConexao(T_database.mid(4)) + QStringLiteral(";OPTION=3;") + LimiteConexao() + QLatin1Char(';');
    return QStringLiteral("DRIVER={MySQL ODBC 3.51 Driver};Server=") + ValorConexao(T_host) +
           QStringLiteral(";port=") + PortaConexao() + QStringLiteral(";UID=") + ValorConexao(T_user) + QStringLiteral(";PWD=") + ValorConexao(T_senha) +
           QStringLiteral(";database=") + ValorConexao(T_database) + QStringLiteral(";OPTION=3;") + LimiteConexao() +
           QLatin1Char(';');
}

// Same server and login as the main string but the fixed database ccf; the prefixes of T_database
// have no effect here.
QString MontaStrConnCCF() {
    return QStringLiteral("DRIVER={MySQL ODBC 3.51 Driver};Server=") + ValorConexao(T_host) +
           QStringLiteral(";port=") + PortaConexao() + QStringLiteral(";UID=") + ValorConexao(T_user) + QStringLiteral(";PWD=") + ValorConexao(T_senha) +
           QStringLiteral(";database=ccf;OPTION=3;") + LimiteConexao() + QLatin1Char(';');
}

QString NomeComputador() { return QSysInfo::machineHostName().left(15); }

void EstabeleceConexao(const QString& linhaComando) {
    trace(QStringLiteral("Dim obj"));
    IDR_WORKSTATION = NomeComputador();
    trace(QStringLiteral("IDR_WORKSTATION ") + IDR_WORKSTATION);
    IDR_VERSAO = CodigoVersao(kVersaoMaior, kVersaoMenor, kVersaoRevisao);
    T_tags = SeparaTags(linhaComando);
    // Fewer than two elements means that the line holds no "/" and so no item at all.
    if (T_tags.size() < 2)
        linhaIlegivel(QStringLiteral("Linha de comando vazia: informe o banco de dados com /data:nome."));

    // The first start keeps this value and stores its hash; a later start with Registro equal to 1
    // replaces it with the stored one.
    SenhaSuperv = kSenhaSupervPadraoAdiada;
    // Cleared because not every path below fills them: a numeric Registro other than 1 reads no
    // host, user or password.
    T_host.clear();
    T_user.clear();
    T_senha.clear();
    T_database.clear();
    QString tipo;

    const QString registro = GetString(HKEY_CURRENT_USER, kChaveVersao, QStringLiteral("Registro"));
    trace(QStringLiteral("Software\\Quelvar\\Versao ") + registro);
    // An empty Registro marks the first start. It is written only together with the other
    // settings, so a start that stores nothing is followed by another first start.
    if (registro.isEmpty()) {
        trace(QStringLiteral("Atualizando Registro do Sistema"));
        // Four elements mean at least three items, as in "/data:x/host:y/user:z"; the line is then
        // the only source before the boxes. With one or two items, host, user and password come
        // from the files.
        if (T_tags.size() >= 4) {
            trace(QStringLiteral("Do Until i = UBound(T_tags) + 1"));
            T_database = ValorTag(T_tags, QStringLiteral("data"));
            T_host = ValorTag(T_tags, QStringLiteral("host"));
            tipo = ValorTag(T_tags, QStringLiteral("tipo"));
            T_user = ValorTag(T_tags, QStringLiteral("user"));
            T_senha = ValorTag(T_tags, QStringLiteral("pass"));
        } else {
            trace(QStringLiteral("Open App.Path & \\arquivos\\host.qvr"));
            T_host = primeiraLinha(QStringLiteral("host.qvr"));
            T_user = primeiraLinha(QStringLiteral("user.qvr"));
            T_senha = primeiraLinha(QStringLiteral("pass.qvr"));
            T_database = ValorTag(T_tags, QStringLiteral("data"));
            bool temHost = false;
            const QString host = ValorTag(T_tags, QStringLiteral("host"), &temHost);
            // A host item overrides the file even when its value is empty, which is why temHost is
            // tested and not the text.
            if (temHost) T_host = host;
            tipo = ValorTag(T_tags, QStringLiteral("tipo"));
        }
        bool guardar = false;
        // All three must be present to go on without asking. If one is missing, the boxes ask for
        // all of them again and what was already found is dropped.
        if (!T_host.isEmpty() && !T_user.isEmpty() && !T_senha.isEmpty()) {
            trace(QStringLiteral("Len(T_user) > 0 And Len(T_senha) > 0 "));
            guardar = true;
        } else {
            trace(QStringLiteral("T_host = InputBox(\"Digite o host\", \"Host\")"));
            // A cancelled box counts as an empty text.
            T_host = prompter().entrada(QStringLiteral("Digite o host"), QStringLiteral("Host")).value_or(QString());
            T_user = prompter().entrada(QStringLiteral("Digite o Usuário"), QStringLiteral("Usuário")).value_or(QString());
            T_senha = prompter()
                          .entrada(QStringLiteral("Digite a senha"), QStringLiteral("Senha"), QString(), true)
                          .value_or(QString());
            const Resposta r = prompter().mensagem(QStringLiteral("Os dados: \nHost: ") + T_host +
                                                       QStringLiteral("\nUsuário: ") + T_user +
                                                       QStringLiteral("\nEstão Corretos? "),
                                                   Botoes::YesNo, Icone::Pergunta, QStringLiteral("Atenção"));
            trace(QString::number(static_cast<int>(r)));
            // A typed password may be empty, but host and user may not. Without a Yes nothing is
            // stored, yet this run still builds its connection strings from what was typed.
            guardar = r == Resposta::Yes && !T_host.isEmpty() && !T_user.isEmpty();
        }
        if (guardar) {
            trace(QStringLiteral("Software\\Quelvar\\Config"));
            SaveString(HKEY_CURRENT_USER, kChaveConexao, QStringLiteral("host"), T_host);
            SaveString(HKEY_CURRENT_USER, kChaveConexao, QStringLiteral("usuario"), T_user);
            SaveString(HKEY_CURRENT_USER, kChaveConexao, QStringLiteral("pwd"), T_senha);
            SaveString(HKEY_CURRENT_USER, kChaveVersao, QStringLiteral("Registro"), QStringLiteral("1"));
            SaveString(HKEY_CURRENT_USER, kChaveConfig, QStringLiteral("MultipleServer"), QStringLiteral("0"));
            // Only the hash of the supervisor password is ever stored.
            SaveString(HKEY_CURRENT_USER, kChaveConfig, QStringLiteral("Superv"), SenhaSupervHash());
        }
        // On the first start a database name of one or two characters is treated as none.
        if (T_database.size() < 3) T_database.clear();
        if (tipo.isEmpty()) tipo = QStringLiteral("0");
    } else {
        long long numero = 0;
        // Called only to check that the value is a number; numero is not used afterwards.
        if (!parteInteira(registro, &numero))
            linhaIlegivel(QStringLiteral("O valor Registro das configurações não é um número: ") + registro);
        trace(QStringLiteral("Dim NumberServers As Long"));
        // Compares the whole number, not its integer part: "1.0" passes, "1.5" does not.
        if (registro.trimmed().toDouble() == 1) {
            trace(QStringLiteral("GetString(HKEY_CURRENT_USER, Software\\Quelvar\\Conexao"));
            const QString superv = GetString(HKEY_CURRENT_USER, kChaveConfig, QStringLiteral("Superv"));
            if (superv.isEmpty() || EhHashDeSenha(superv)) {
                SenhaSuperv = superv;
            } else {
                // A clear value from an earlier store: accepted once and replaced by its hash.
                SenhaSuperv = HashSenha(superv);
                SaveString(HKEY_CURRENT_USER, kChaveConfig, QStringLiteral("Superv"), SenhaSuperv);
            }
            T_host = GetString(HKEY_CURRENT_USER, kChaveConexao, QStringLiteral("host"));
            T_user = GetString(HKEY_CURRENT_USER, kChaveConexao, QStringLiteral("usuario"));
            T_senha = GetString(HKEY_CURRENT_USER, kChaveConexao, QStringLiteral("pwd"));
        }
        trace(QStringLiteral("End If"));
        // On a later start only data and tipo are taken from the command line; host, user and
        // password items are ignored.
        T_database = ValorTag(T_tags, QStringLiteral("data"));
        tipo = ValorTag(T_tags, QStringLiteral("tipo"));
    }
    trace(QStringLiteral("Temp = 1"));

    trace(QStringLiteral("Left(T_database, 5)"));
    // The whole T_database is tested, so "receb2" turns the mode on, but behind an ODBC or DV25
    // prefix only tipo 1 can.
    Recebiveis = tipo == QLatin1String("1") || T_database.startsWith(QLatin1String("receb"));
    // Must stay last: both builders read the T_ globals settled above.
    strConn = MontaStrConn();
    strConnCCF = MontaStrConnCCF();
}

void AbreConexaoInicial(const std::function<void(bool)>& aguarde) {
    trace(QStringLiteral("A conectar ao Banco de Dados"));
    // Reset before the attempt, so that Conectado stays false when the open throws.
    Conectado = false;
    AbreConexaoAguardando(strConn, aguarde);
    Conectado = true;
}

void FalhaConexaoInicio(const db::Erro& e, const QString& strConn) {
    // A server that never answered or a port where none listens is named by a sentence
    // that says so; any other failure keeps the general one.
    if (const std::optional<QString> aviso = AvisoFalhaConexao(e, strConn)) {
        // The driver's words follow on a second line. EncerraPrograma must not return, or the
        // general message below would be shown as well.
        prompter().mensagem(*aviso + QLatin1Char('\n') + e.texto(), Botoes::Ok, Icone::Critico, kTituloFalhaConexao);
        trace(*aviso);
        EncerraPrograma(1);
    }
    const QString texto = QStringLiteral(
        "Erro na comunicação com o Banco de Dados, possivelmente o servidor não foi inicializado corretamente.");
    prompter().mensagem(texto + QLatin1Char('\n') + e.texto(), Botoes::Ok, Icone::Critico,
                        QStringLiteral("Erro ID: ") + QString::number(db::kErroProvedor));
    trace(texto);
    EncerraPrograma(1);
}

}  // namespace quelvar
