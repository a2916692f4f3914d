/*
 * Builds a repeatable data set for a test database: GeraArquivos writes one tab-separated file per
 * table, and CarregaPerfil creates the database and loads those files through parallel mariadb
 * clients. Ids come from counters, so a title, its operation, its postings and its bank rows refer
 * to each other by number with no query. Nearly every value is drawn from one seeded Sorteio in a
 * fixed order, so adding or moving a draw changes what comes after it. Arquivo turns the drawn
 * values into rows and reports each table it closes in a list, which the loader then follows.
 * Amounts are whole cents until they are written.
 */
#include "gerador_dados.h"

#include "atualizacoes.h"
#include "banco.h"
#include "livro_versao3.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHash>
#include <QSqlQuery>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <stdexcept>
#include <vector>

namespace quelvar::teste {

// The base profile, from which fracao derives the smaller ones. The fixed end date and seed make
// runs repeatable; fields not set here keep the defaults of PerfilDados.
PerfilDados PerfilMedio() {
    PerfilDados p;
    p.nome = QStringLiteral("medio");
    p.clientes = 200;
    p.sacados = 20000;
    p.operacoes = 50000;
    p.titulos = 500000;
    p.linhasCaixa = 1500000;
    p.acertos = 20000;
    p.titulosSacadoMaior = 30000;
    p.fim = QDate(2026, 11, 30);
    p.semente = 20261130;
    return p;
}

namespace {

// Scales the volumes by whole division and leaves the end date and the seed alone. Clients have a
// floor of ten: a divisor of 100 would leave 200 / 100 = 2, so 10 is used, while the 500000 titles
// become 5000.
PerfilDados fracao(const QString& nome, int divisor) {
    PerfilDados p = PerfilMedio();
    p.nome = nome;
    p.clientes = std::max(10, p.clientes / divisor);
    p.sacados /= divisor;
    p.operacoes /= divisor;
    p.titulos /= divisor;
    p.linhasCaixa /= divisor;
    p.acertos /= divisor;
    p.titulosSacadoMaior /= divisor;
    return p;
}

}  // namespace

PerfilDados PerfilPequeno() { return fracao(QStringLiteral("pequeno"), 10); }
PerfilDados PerfilMinimo() { return fracao(QStringLiteral("minimo"), 100); }

// The match is exact, case included; an empty or unknown name throws rather than falling back to a
// default size.
PerfilDados PerfilPorNome(const QString& nome) {
    if (nome == u"medio") return PerfilMedio();
    if (nome == u"pequeno") return PerfilPequeno();
    if (nome == u"minimo") return PerfilMinimo();
    throw std::invalid_argument("unknown profile: " + nome.toStdString());
}

namespace {

// Check digit modulo 11 with weights from n + 1 down to 2. For 111444777 the sum is 162, the
// remainder is 8 and the digit is 11 - 8 = 3. Results of 10 and 11 become 0.
int digitoCpf(const int* d, int n) {
    int soma = 0;
    for (int i = 0; i < n; ++i) soma += d[i] * (n + 1 - i);
    const int c = 11 - soma % 11;
    return c >= 10 ? 0 : c;
}

// Weights start at peso, fall to 2 and start again at 9. Twelve digits therefore begin at 5 and
// thirteen at 6, so that both end on weight 2. Remainders 0 and 1 give digit 0.
int digitoCnpj(const int* d, int n, int peso) {
    int soma = 0;
    for (int i = 0; i < n; ++i) {
        soma += d[i] * peso;
        peso = peso > 2 ? peso - 1 : 9;
    }
    const int r = soma % 11;
    return r > 1 ? 11 - r : 0;
}

}  // namespace

// Maps a number to a document of eleven digits. The base is folded into 1..999999999, so bases
// that differ by a multiple of 999999999 give the same document; base 0 gives 00000000191.
QString CpfValido(quint64 base) {
    int d[11];
    base = base % 999999999ULL + 1;  // never all zeros
    // Filled from the right, so short numbers keep their leading zeros.
    for (int i = 8; i >= 0; --i, base /= 10) d[i] = static_cast<int>(base % 10);
    d[9] = digitoCpf(d, 9);
    // The second digit also covers the first, so d[9] must be set before this call.
    d[10] = digitoCpf(d, 10);
    QString s;
    for (int x : d) s += QChar(u'0' + x);
    return s;
}

// Same scheme as CpfValido, with eight digits taken from the base, folded into 1..99999999, then
// the fixed branch and two check digits, the second computed over the first.
QString CnpjValido(quint64 base) {
    int d[14];
    base = base % 99999999ULL + 1;
    for (int i = 7; i >= 0; --i, base /= 10) d[i] = static_cast<int>(base % 10);
    d[8] = 0, d[9] = 0, d[10] = 0, d[11] = 1;  // the head office, "0001"
    d[12] = digitoCnpj(d, 12, 5);
    d[13] = digitoCnpj(d, 13, 6);
    QString s;
    for (int x : d) s += QChar(u'0' + x);
    return s;
}

namespace {

// One table's file: fields separated by tabs, rows by "\n", NULL as \N (LOAD DATA's defaults).
class Arquivo {
public:
    // Opens the file in binary mode, so "\n" stays a single byte on any platform, and throws if it
    // can't. The table enters the list only in fechar, so `lista` must outlive this object.
    Arquivo(const QString& pasta, const QString& tabela, const QString& colunas, QList<TabelaGerada>* lista)
        : lista_(lista) {
        info_.tabela = tabela;
        info_.arquivo = QDir(pasta).filePath(tabela + QStringLiteral(".tsv"));
        info_.colunas = QStringLiteral("(") + colunas + QStringLiteral(")");
        f_ = std::fopen(info_.arquivo.toLocal8Bit().constData(), "wb");
        if (!f_) throw std::runtime_error("cannot write " + info_.arquivo.toStdString());
        // The 1 MB buffer has to be set before the first write to the stream.
        std::setvbuf(f_, nullptr, _IOFBF, 1 << 20);
    }
    // A second close is harmless: after an explicit fechar, f_ is null and this call returns at
    // once.
    ~Arquivo() { fechar(); }
    // Buffered bytes may reach the disk only at fclose, so its result is checked here. f_ is
    // cleared before the throw, so the stream is never closed twice. The table is listed only
    // after a successful close, which makes the list's order the order of closing.
    void fechar() {
        if (!f_) return;
        const bool ok = std::fclose(f_) == 0;
        f_ = nullptr;
        if (!ok) throw std::runtime_error("cannot write " + info_.arquivo.toStdString());
        lista_->append(info_);
    }

    // Like the other field writers, it puts the tab before its own value, so the calls for a row
    // must follow the order of the column list given to the constructor.
    Arquivo& i(long long v) {
        sep();
        return escreve("%lld", v);
    }
    // An amount in cents, written with two decimals.
    Arquivo& m(long long centavos) {
        sep();
        // The sign is split off first, because -5 / 100 is 0 and would lose it: -5 cents must come
        // out as -0.05.
        const long long a = centavos < 0 ? -centavos : centavos;
        return escreve("%s%lld.%02lld", centavos < 0 ? "-" : "", a / 100, a % 100);
    }
    Arquivo& d(double v, int casas) {
        sep();
        return escreve("%.*f", casas, v);
    }
    // An invalid date is written as NULL, which callers use for dates that never happened, such as
    // the settlement of an open title.
    Arquivo& dt(const QDate& data) {
        sep();
        if (!data.isValid()) return poe("\\N", 2);
        int a, me, di;
        data.getDate(&a, &me, &di);
        return escreve("%04d-%02d-%02d", a, me, di);
    }
    // dt writes the separator and the date, then the time goes on in the same field. The date must
    // be valid, or the time would follow the NULL mark. Seconds count from midnight: 28800 gives
    // 08:00:00.
    Arquivo& dh(const QDate& data, int segundos) {
        dt(data);
        return escreve(" %02d:%02d:%02d", segundos / 3600, segundos / 60 % 60, segundos % 60);
    }
    // The text goes out as UTF-8, matching the character set named in the LOAD DATA statement.
    Arquivo& s(const QString& texto) { return s(texto.toUtf8()); }
    // Puts a backslash before tabs, line breaks and backslashes, so that they load as text and not
    // as separators. A text that happens to be \N is escaped too and does not turn into NULL.
    Arquivo& s(const QByteArray& texto) {
        sep();
        QByteArray b;
        b.reserve(texto.size() + 8);
        for (char c : texto) {
            if (c == '\t' || c == '\n' || c == '\\') b += '\\';
            b += c;
        }
        return poe(b.constData(), b.size());
    }
    // An exact match for literals, which could otherwise convert to either QString or QByteArray.
    // The bytes pass unchanged, so they must already be UTF-8.
    Arquivo& s(const char* texto) { return s(QByteArray(texto)); }
    // Goes straight to poe: through s the backslash would be doubled and the field would load as
    // text.
    Arquivo& nulo() {
        sep();
        return poe("\\N", 2);
    }
    // Ends the row and counts it. The count later decides whether the loader drops and rebuilds
    // the table's keys, so a row put together from kept parts must end here as well.
    void fim() {
        poe("\n", 1);
        primeiro_ = true;
        ++info_.linhas;
    }
    // The fields written from here on go into `b` instead, until `guarda`: the start of a
    // row whose last field is known only later.
    Arquivo& desvia(QByteArray* b) {
        // The buffer isn't owned and must live until guarda or the next desvia. primeiro_ is left
        // alone, so a second detour in the same row starts its buffer with the tab that joins it
        // to the field before.
        desvio_ = b;
        return *this;
    }
    // Nothing of the kept row has reached the file, so the next row can start there as if the kept
    // one had not been begun.
    void guarda() {
        desvio_ = nullptr;
        primeiro_ = true;
    }
    // A row's start kept by `desvia`, written as it was.
    Arquivo& inicio(const QByteArray& b) {
        // The bytes are copied with no separator added: a first part begins without a tab and a
        // later part brings its own. After a part that isn't empty, the next field gets its tab as
        // usual.
        poe(b.constData(), b.size());
        primeiro_ = b.isEmpty();
        return *this;
    }

private:
    void sep() {
        if (!primeiro_) poe("\t", 1);
        primeiro_ = false;
    }
    // The one exit for fields, tabs and row ends, so setting desvio_ diverts them all.
    Arquivo& poe(const char* b, qsizetype n) {
        if (desvio_)
            desvio_->append(b, n);
        else
            std::fwrite(b, 1, static_cast<size_t>(n), f_);
        return *this;
    }
    // Formats into 64 bytes. snprintf returns the length it wanted, not the length it wrote, so
    // the count is capped at 63 to keep poe inside the buffer.
    template <typename... A>
    Arquivo& escreve(const char* formato, A... a) {
        char b[64];
        const int n = std::snprintf(b, sizeof b, formato, a...);
        return poe(b, std::min<int>(n, sizeof b - 1));
    }
    std::FILE* f_ = nullptr;
    // Not owned; null while fields go to the file.
    QByteArray* desvio_ = nullptr;
    // True at the start of a row, where no tab is due.
    bool primeiro_ = true;
    TabelaGerada info_;
    QList<TabelaGerada>* lista_;
};

// Draws values from a single engine. Each call advances it, so the sequence of calls matters as
// much as the seed. The standard leaves the distributions' algorithms to the library, so the same
// seed promises the same data only with the same standard library.
class Sorteio {
public:
    explicit Sorteio(quint64 semente) : g_(semente) {}
    // Uniform in [a, b].
    long long entre(long long a, long long b) { return std::uniform_int_distribution<long long>(a, b)(g_); }
    double u() { return std::uniform_real_distribution<double>(0.0, 1.0)(g_); }
    // Takes one draw whatever p is; 0 never succeeds and 1 always does, since u() stays below 1.
    bool chance(double p) { return u() < p; }
    // Skewed towards the low end: a few clients and drawees carry most of the business.
    long long enviesado(long long n, double expoente) {
        // An exponent above 1 pulls results towards 0: with n = 200, exponent 1.8 and u() = 0.5
        // the result is 57, where an even draw would give 100. The min keeps rounding from
        // returning n itself. n must be at least 1 for a usable index.
        return std::min<long long>(n - 1, static_cast<long long>(n * std::pow(u(), expoente)));
    }
    // A plausible title amount in cents: log-normal around R$ 2,500.
    long long valorTitulo() {
        // The median is 2500, and values are clamped to 50..250000 before the change to cents, so
        // the result lies between 5000 and 25000000.
        const double v = std::exp(std::normal_distribution<double>(std::log(2500.0), 1.0)(g_));
        return static_cast<long long>(std::clamp(v, 50.0, 250000.0) * 100);
    }
    // The vector must not be empty, as the range would then be 0 to -1. The result refers into the
    // vector, so one taken from a temporary must be used within the same expression.
    template <typename T>
    const T& um(const std::vector<T>& v) {
        return v[static_cast<size_t>(entre(0, static_cast<long long>(v.size()) - 1))];
    }
    std::mt19937_64& motor() { return g_; }

private:
    std::mt19937_64 g_;
};

// Easter Sunday in the Gregorian calendar, in whole-number arithmetic. For 2026: h = 12, l = 2 and
// m = 0, so h + l + 114 = 128, which gives month 128 / 31 = 4 and day 128 % 31 + 1 = 5, that is 5
// April.
QDate pascoa(int ano) {
    const int a = ano % 19, b = ano / 100, c = ano % 100, d = b / 4, e = b % 4, f = (b + 8) / 25, g = (b - f + 1) / 3,
              h = (19 * a + b - d - g + 15) % 30, i = c / 4, k = c % 4, l = (32 + 2 * e + 2 * i - h - k) % 7,
              m = (a + 11 * h + 22 * l) / 451;
    const int mes = (h + l - 7 * m + 114) / 31, dia = (h + l - 7 * m + 114) % 31 + 1;
    return QDate(ano, mes, dia);
}

struct Feriado {
    QDate data;
    const char* nome;
};

// The movable days hang on Easter: 48 and 47 days before are Carnival's Monday and Tuesday, 2
// before is Good Friday and 60 after is Corpus Christi. With Easter on 5 April 2026 they fall on
// 16 and 17 February, 3 April and 4 June.
std::vector<Feriado> feriadosDoAno(int ano) {
    const QDate p = pascoa(ano);
    return {{QDate(ano, 1, 1), "Confraternização"}, {p.addDays(-48), "Carnaval"},
            {p.addDays(-47), "Carnaval"},           {p.addDays(-2), "Paixão de Cristo"},
            {QDate(ano, 4, 21), "Tiradentes"},      {QDate(ano, 5, 1), "Dia do Trabalho"},
            {p.addDays(60), "Corpus Christi"},      {QDate(ano, 9, 7), "Independência"},
            {QDate(ano, 10, 12), "N. S. Aparecida"}, {QDate(ano, 11, 2), "Finados"},
            {QDate(ano, 11, 15), "Proclamação"},    {QDate(ano, 12, 25), "Natal"}};
}

// These lists are decoded with fromUtf8, so the source must stay in UTF-8. Adding or removing an
// entry changes the range that um draws from, and with it the generated data.
const std::vector<const char*> kPrenomes = {
    "José", "João", "Antônio", "Francisco", "Luís", "Sebastião", "Márcia", "Conceição", "Inês", "Ângela",
    "Lúcia", "Fábio", "Sérgio", "Vitória", "Débora", "Cláudio", "Mônica", "Otávio", "Rogério", "Joana"};
const std::vector<const char*> kSobrenomes = {
    "da Silva", "D'Ávila", "Gonçalves", "Conceição", "D'Angelo", "Araújo", "Simões", "Brandão", "Magalhães",
    "Peçanha", "Assunção", "O'Neill", "Sant'Anna", "Falcão", "Guimarães", "Lemos", "Leão", "Tavares"};
const std::vector<const char*> kRamos = {
    "Comércio de Tecidos", "Distribuidora de Alimentos", "Indústria Metalúrgica", "Materiais de Construção",
    "Confecções", "Transportes", "Móveis e Decoração", "Autopeças", "Papelaria", "Calçados", "Farmácia",
    "Cerâmica", "Panificação", "Informática", "Laticínios"};
const std::vector<const char*> kSufixos = {"Ltda", "S/A", "ME", "EIRELI", "Ltda EPP"};
const std::vector<const char*> kCidades = {
    "São Paulo", "Campinas", "Ribeirão Preto", "Santo André", "São José dos Campos", "Jundiaí", "Sorocaba",
    "Osasco", "Guarulhos", "Mogi das Cruzes", "Piracicaba", "Bauru", "Taubaté", "Limeira", "São Carlos"};
const std::vector<const char*> kBairros = {"Centro", "Vila Mariana", "Jardim América", "Santa Cecília",
                                           "Liberdade", "Brás", "Mooca", "Ipiranga", "Lapa", "Pinheiros"};
const std::vector<const char*> kRuas = {"Rua Quinze de Novembro", "Avenida Brasil", "Rua da Consolação",
                                        "Rua São Bento", "Avenida Paulista", "Rua Barão de Itapetininga",
                                        "Rua Conselheiro Crispiniano", "Avenida São João", "Rua D'Oeste"};

// Three separate draws, so the same surname can come twice in one name.
QString nomePessoa(Sorteio& r) {
    return QString::fromUtf8(r.um(kPrenomes)) + u' ' + QString::fromUtf8(r.um(kSobrenomes)) + u' ' +
           QString::fromUtf8(r.um(kSobrenomes));
}

QString nomeEmpresa(Sorteio& r) {
    return QString::fromUtf8(r.um(kRamos)) + u' ' + QString::fromUtf8(r.um(kSobrenomes)) + u' ' +
           QString::fromUtf8(r.um(kSufixos));
}

QString endereco(Sorteio& r) {
    return QString::fromUtf8(r.um(kRuas)) + QStringLiteral(", %1").arg(r.entre(1, 3999));
}

// The second half is padded to four digits: 7 becomes 0007.
QString fone(Sorteio& r) { return QStringLiteral("(11) %1-%2").arg(r.entre(2000, 5999)).arg(r.entre(0, 9999), 4, 10, QChar(u'0')); }

struct Sacado {
    QString doc;  // stored form, "1" + digits
    // Both stay invalid until an operation uses the drawee, and are then written as NULL.
    QDate primeira, ultima;
};

}  // namespace

// Writes the files and returns their tables in the order they were closed. The folder is created
// if needed and is left for the caller to remove. Any file that can't be opened or closed ends the
// run with an exception.
QList<TabelaGerada> GeraArquivos(const PerfilDados& p, const QString& pasta) {
    if (!QDir().mkpath(pasta)) throw std::runtime_error("cannot create " + pasta.toStdString());
    QList<TabelaGerada> lista;
    Sorteio r(p.semente);
    // The day after the end date taken back by whole years, so the period holds both ends: an end
    // of 30 November 2026 and five years would start on 1 December 2021.
    const QDate inicio = p.fim.addYears(-p.anos).addDays(1);

    // Holidays of every year the data touches, and the next two (due dates run ahead).
    QSet<qint64> feriados;
    {
        Arquivo f(pasta, QStringLiteral("feriados"), QStringLiteral("descricao, data_2, pais"), &lista);
        for (int ano = inicio.year(); ano <= p.fim.year() + 2; ++ano)
            for (const Feriado& x : feriadosDoAno(ano)) {
                // Keyed by Julian day number, the same key that diaUtil looks up.
                feriados.insert(x.data.toJulianDay());
                f.s(x.nome).dt(x.data).s("br").fim();
            }
        f.fechar();
    }
    // Moves forward to the first day that is neither weekend nor holiday. It has to loop, since
    // one may follow the other: Saturday 14 February 2026 passes Sunday and both Carnival days and
    // ends on Wednesday the 18th. Holidays are known only for the years filled in above.
    auto diaUtil = [&](QDate d) {
        while (d.dayOfWeek() >= 6 || feriados.contains(d.toJulianDay())) d = d.addDays(1);
        return d;
    };

    // One representative per twenty clients, at least three: 200 clients give 10, and 10 clients
    // give 3.
    const int reps = std::max(3, p.clientes / 20);
    {
        Arquivo f(pasta, QStringLiteral("representante"),
                  QStringLiteral("rep_id, nome, telefone, cpf, cidade, uf, px_desagio"), &lista);
        for (int i = 1; i <= reps; ++i)
            f.i(i).s(nomePessoa(r).left(60)).s(fone(r)).s(CpfValido(r.entre(1, 999999999))).s(r.um(kCidades)).s("SP")
                .s("1").fim();
        f.fechar();
    }

    // Bank accounts 2..6 beside the general cash of the seed.
    const int contas = 5;
    {
        Arquivo f(pasta, QStringLiteral("contas"),
                  QStringLiteral("conta_id, nome, banco, banco_numero, ag, cc, cnab, banco_cc, data_criacao, "
                                 "desabilitada, seq"),
                  &lista);
        // Holds one entry per account in `contas`; raising that count needs a new entry here.
        const char* bancos[][2] = {{"Banco do Brasil", "001"}, {"Bradesco", "237"}, {"Itaú", "341"},
                                   {"Caixa Econômica", "104"}, {"Santander", "033"}};
        for (int i = 0; i < contas; ++i)
            f.i(i + 2).s(QStringLiteral("Cobrança %1").arg(QString::fromUtf8(bancos[i][0]))).s(bancos[i][0])
                .s(bancos[i][1]).s(QString::number(r.entre(1000, 9999))).s(QString::number(r.entre(10000, 99999)))
                .i(1).i(1).dt(inicio).i(0).i(r.entre(1, 900)).fim();
        f.fechar();
    }

    {
        Arquivo c(pasta, QStringLiteral("clientes"), QStringLiteral("cli_id, nome, cpf_cnpj"), &lista);
        Arquivo d(pasta, QStringLiteral("cli_dados"),
                  QStringLiteral("cli_id, data_cadastro, fantasia, cep, endereco, bairro, cidade, uf, fone, email, "
                                 "rep_id, contato, lista_negra, excluido, limite_operac, limite_titulo, "
                                 "ramo_atividade"),
                  &lista);
        for (int i = 1; i <= p.clientes; ++i) {
            const QString nome = nomeEmpresa(r);
            // The bases step by 7919 from 10000000, so they stay distinct and, at these volumes,
            // below the drawees' bases, which start at 20000000. The leading "1" is part of the
            // stored form.
            c.i(i).s(nome).s(QStringLiteral("1") + CnpjValido(10000000ULL + static_cast<quint64>(i) * 7919)).fim();
            // The registration date falls up to 2000 days before the period, so no client is newer
            // than its first operation. The limits are in cents: 500,000.00 to 5,000,000.00 for
            // operations and 20,000.00 to 200,000.00 for a title. Every 97th client is on the
            // black list.
            d.i(i).dh(inicio.addDays(-r.entre(0, 2000)), static_cast<int>(r.entre(28800, 64800)))
                .s(nome.left(30)).i(r.entre(1000000, 19999999)).s(endereco(r)).s(r.um(kBairros)).s(r.um(kCidades))
                .s("SP").s(fone(r)).s(QStringLiteral("contato%1@cliente.com.br").arg(i).left(25))
                .i(1 + r.entre(0, reps - 1)).s(nomePessoa(r)).i(i % 97 == 0 ? 1 : 0).i(0)
                .m(r.entre(50, 500) * 1000000LL).m(r.entre(20, 200) * 100000LL).s(r.um(kRamos)).fim();
        }
        c.fechar();
        d.fechar();
    }

    // Drawees: a third are people (CPF), the rest firms. Documents unique.
    std::vector<Sacado> sacados(static_cast<size_t>(p.sacados));
    // The CPF bases pass 999999999 and wrap round inside CpfValido, but 104729 shares no factor
    // with that modulus, so they don't repeat at these volumes. The CNPJ bases end near 91.4
    // million for 20000 drawees and never wrap.
    for (int i = 0; i < p.sacados; ++i)
        sacados[static_cast<size_t>(i)].doc =
            QStringLiteral("1") + (i % 3 == 2 ? CpfValido(100000000ULL + static_cast<quint64>(i) * 104729)
                                              : CnpjValido(20000000ULL + static_cast<quint64>(i) * 3571));

    // Titles per operation: one each, the rest spread at random.
    const int ops = p.operacoes;
    // Starting each operation at one title keeps the average term below from dividing by zero. If
    // the profile asks for fewer titles than operations, there is still one for each.
    std::vector<int> porOperacao(static_cast<size_t>(ops), 1);
    for (int t = ops; t < p.titulos; ++t) ++porOperacao[static_cast<size_t>(r.entre(0, ops - 1))];

    // These files stay open together because each pass of the operation loop adds rows to several
    // of them.
    Arquivo fOp(pasta, QStringLiteral("operacao"),
                QStringLiteral("operacao_id, cli_id, data_2, horario, user_id, prazo, fator, fator_real, liquido, "
                               "bruto, planilha_id, situacao, invalida, custodiado, pis, cofins, csll, irpf, issqn, "
                               "cpmf, adval, aval_prorata, adval_px, des, retido, subtot_iof, subtot_serv, "
                               "subtot_reemb, despesas, desp_doc, float_prorata, f_float, af, feriados, dias_comp, "
                               "temp_adic, observa, pmc, subtot_impostos, taxaefet, tot_rec"),
                &lista);
    Arquivo fPl(pasta, QStringLiteral("planilhas"),
                QStringLiteral("planilha_id, cli_id, pessoa, data_2, fator, F_float, dias_comp, temp_adic, prazo, "
                               "custodia, tot_rec, pis, cofins, csll, irpf, issqn, cpmf, adval, adval_prorata, "
                               "adval_px, des, retido, bruto, subtot_serv, subtot_iof, subtot_reemb, liquido, fm, pmc, "
                               "total_faturado, af, despesas, desp_doc, float_prorata, subtot_impostos, feriados"),
                &lista);
    Arquivo fDet(pasta, QStringLiteral("planilha_detalhada"),
                 QStringLiteral("planilha_id, sequecial, vencimento, valor, prazo, liquido, cpf_cnpj"), &lista);
    Arquivo fTit(pasta, QStringLiteral("digitacao"),
                 QStringLiteral("digitacao_id, docto, sequecial, esp, banco, agencia, cmp, emissao, valor, "
                                "vencimento, mora, desconto, custodia, conta_id, cnpj_cpf, data_digitacao, "
                                "operacao_id, cli_id, baixado, excluido, nosso_numero, mora_valor, data_tr, baixa, "
                                "tipo_baixa, fechado, baixa_vencido, recompra, prorrogado, protesto, devolvido, substituido, "
                                "observacao, cnab_id"),
                 &lista);
    Arquivo fCnab(pasta, QStringLiteral("cnab"),
                  QStringLiteral("cnab_id, data_evento, digitacao_id, retorno, retorno_data"), &lista);
    Arquivo fPro(pasta, QStringLiteral("prorrogacoes"),
                 QStringLiteral("digitacao_id, data_anterior, data_atual, motivo, data_operacao"), &lista);
    Arquivo fPrt(pasta, QStringLiteral("protestos"),
                 QStringLiteral("digitacao_id, data_protesto, cartorio, observacao"), &lista);
    Arquivo fEnt(pasta, QStringLiteral("entradas"),
                 QStringLiteral("entrada_id, historico_id, digitacao_id, operacao_id, valor, manual, vencimento, docto, "
                                "descricao, cnab, conta_id, data_lanc"),
                 &lista);
    Arquivo fCx(pasta, QStringLiteral("caixa_nova"),
                QStringLiteral("entrada_id, credito_id, operacao_id, digitacao_id, valor, data_computer, conta_id, "
                               "observacoes, data_lanc, estornado"),
                &lista);

    // `entrada` is the last id used in entradas, shared by every block that posts; `linhas` counts
    // the rows of caixa_nova, so the filler at the end knows how many are still wanted.
    qint64 entrada = 0, linhas = 0;
    // Writes one posting and its cash line under the same entrada_id. A title or operation of 0
    // becomes NULL, and with neither the posting is marked manual. Negative cents are money going
    // out. Each call draws a time of day between 08:00 and 18:00.
    auto lanca = [&](int historico, qint64 dig, qint64 op, long long centavos, int conta, const QDate& data,
                     const QString& descricao) {
        ++entrada;
        fEnt.i(entrada).i(historico);
        dig ? fEnt.i(dig) : fEnt.nulo();
        op ? fEnt.i(op) : fEnt.nulo();
        fEnt.m(centavos).i(dig || op ? 0 : 1).dt(data).nulo().s(descricao).i(0).i(conta).dt(data).fim();
        fCx.i(entrada).nulo();
        op ? fCx.i(op) : fCx.nulo();
        dig ? fCx.i(dig) : fCx.nulo();
        fCx.m(centavos).dh(data, static_cast<int>(r.entre(28800, 64800))).i(conta).s(descricao).dt(data).i(0).fim();
        ++linhas;
    };

    // A title the older bank return settled: its row waits for its file's cnab key.
    struct PagoNoArquivo {
        qint64 titulo = 0;
        // In cents, like the title's own amounts.
        long long valor = 0, mora = 0, desconto = 0;
        QDate pago;
        // Its digitacao row, in two parts around its account (the remittance sent it from the
        // account its file then went into), and the key.
        QByteArray linha, resto;
    };
    // Filled in title order by the loop below, then sorted by payment date and cut into files.
    std::vector<PagoNoArquivo> pagosNoRetorno;

    const long long diasTotal = inicio.daysTo(p.fim);
    // The share of titles that go to drawee 0: 30000 of 500000 is 0.06. Without titles it is 0.
    const double chanceMaior = p.titulos > 0 ? double(p.titulosSacadoMaior) / p.titulos : 0;
    qint64 titulo = 0;
    for (int o = 1; o <= ops; ++o) {
        // Operations follow the calendar: ids grow with the date.
        const QDate dataOp = diaUtil(inicio.addDays(diasTotal * (o - 1) / ops));
        const int cli = 1 + static_cast<int>(r.enviesado(p.clientes, 1.8));
        // The last few days' operations are still open.
        const bool fechada = dataOp.daysTo(p.fim) > 3;
        // An open operation is never invalid, and takes no draw here.
        const bool invalida = fechada && r.chance(0.003);
        const double fator = 2.0 + r.entre(0, 350) / 100.0;
        const int n = porOperacao[static_cast<size_t>(o - 1)];
        long long bruto = 0, liquidoOp = 0, prazoSoma = 0;
        for (int k = 1; k <= n; ++k) {
            ++titulo;
            // Index 0 is the largest drawee. The others come from 1 to sacados - 1, weighted
            // towards the low numbers, so the named share isn't diluted.
            const int sac = r.chance(chanceMaior) ? 0 : 1 + static_cast<int>(r.enviesado(p.sacados - 1, 1.6));
            Sacado& sa = sacados[static_cast<size_t>(sac)];
            if (!sa.primeira.isValid() || dataOp < sa.primeira) sa.primeira = dataOp;
            if (!sa.ultima.isValid() || dataOp > sa.ultima) sa.ultima = dataOp;
            const double e = r.u();
            // Cumulative limits: 35% kind 1, 55% kind 2, 6% kind 3 and 4% kind 4.
            const int esp = e < 0.35 ? 1 : e < 0.90 ? 2 : e < 0.96 ? 3 : 4;
            const long long valor = r.valorTitulo();
            QDate venc = diaUtil(dataOp.addDays(r.entre(7, 150)));
            // Counted to the business day already chosen, so the charge covers the days added by a
            // weekend or holiday.
            const int prazo = static_cast<int>(dataOp.daysTo(venc));
            // The factor is a percentage per 30 days, hence 100 * 30 = 3000. A title of 100000
            // cents at 3.0 for 30 days loses 3000 and nets 97000.
            const long long liquido = valor - static_cast<long long>(valor * fator * prazo / 3000.0);
            bruto += valor;
            liquidoOp += liquido;
            prazoSoma += prazo;
            bool prorrogado = r.chance(0.03);
            QDate vencAnterior;
            // The extension comes after the term and the net value were computed, so both keep to
            // the first due date, while the rows written below carry the new one.
            if (prorrogado) {
                vencAnterior = venc;
                venc = diaUtil(venc.addDays(r.entre(7, 45)));
            }
            // Titles due in the last five days stay unsettled, as do those due after the period.
            const bool vencido = venc.daysTo(p.fim) > 5;
            bool baixado = false, protesto = false, recompra = false, baixaVencido = false, devolvido = false,
                 substituido = false;
            int tipoBaixa = 0;
            long long moraValor = 0;
            QDate baixa;
            int conta = 0;
            QDate dataTr;
            // About one title in eight of a closed operation has an account from 2 to 6 and a
            // transfer date; the others keep account 0 and a NULL date.
            if (fechada && r.chance(0.12)) {
                conta = 2 + static_cast<int>(r.entre(0, contas - 1));
                dataTr = diaUtil(dataOp.addDays(r.entre(1, 5)));
            }
            if (fechada && vencido) {
                if (r.chance(0.90)) {
                    baixado = true;
                    const double t = r.u();
                    // Most by hand or by the bank's return file; the rest repurchased,
                    // substituted, after a protest or late.
                    tipoBaixa = t < 0.45 ? 1 : t < 0.75 ? 5 : t < 0.80 ? 2 : t < 0.88 ? 3 : t < 0.92 ? 4 : t < 0.95 ? 7 : 9;
                    recompra = tipoBaixa == 3;
                    substituido = tipoBaixa == 4;
                    protesto = tipoBaixa == 7;
                    baixaVencido = tipoBaixa == 9;
                    const bool atraso = baixaVencido || r.chance(0.08);
                    baixa = diaUtil(venc.addDays(atraso ? r.entre(5, 60) : r.entre(0, 3)));
                    // No settlement is dated after the period. This comes before the late charge,
                    // so the charge counts days only up to the corrected date.
                    if (baixa > p.fim) baixa = p.fim;
                    // 5% per 30 days late, in whole cents: 100000 cents paid 30 days late owe
                    // 5000.
                    if (atraso) moraValor = valor * 5 * venc.daysTo(baixa) / 3000;
                } else {
                    // An unpaid title may be protested, and only kind 1 can be returned.
                    protesto = r.chance(0.35);
                    devolvido = esp == 1 && r.chance(0.3);
                }
            }
            const bool excluido = r.chance(0.005);
            // Settled by the older bank return (baixado 5, kind 5), a few with a discount.
            const bool peloRetorno = baixado && tipoBaixa == 5;
            // Between 0.10% and 3.00% of the value, and at least one cent, so that a drawn
            // discount is never zero.
            const long long desconto =
                peloRetorno && r.chance(0.10) ? std::max(1LL, valor * r.entre(10, 300) / 10000) : 0;
            QByteArray linhaRetorno;
            // From here the row of a title paid by the return goes to memory, since its account
            // and cnab key are known only once the files are put together.
            if (peloRetorno) fTit.desvia(&linhaRetorno);
            fTit.i(titulo);
            // Both branches must write the same seven columns, docto to emissao. Kind 1 fills the
            // bank fields and leaves the issue date NULL; the others do the reverse.
            if (esp == 1)
                fTit.s(QString::number(r.entre(100000, 999999))).i(k).i(esp).s(QStringLiteral("%1").arg(
                        r.um(std::vector<int>{1, 237, 341, 104, 33}), 3, 10, QChar(u'0')))
                    .s(QString::number(r.entre(1000, 9999))).s("018").nulo();
            else
                fTit.s(QStringLiteral("%1/%2").arg(r.entre(1000, 99999)).arg(k)).i(k).i(esp).nulo().nulo().nulo()
                    .dt(dataOp.addDays(-r.entre(0, 15)));
            fTit.m(valor).dt(venc).d(5.0, 5).m(desconto).m(0);
            QByteArray restoRetorno;
            // The account column is left out of the kept row and falls between its two parts; for
            // other titles it is written at once.
            if (peloRetorno)
                fTit.desvia(&restoRetorno);
            else
                fTit.i(conta);
            fTit.s(sa.doc).dt(dataOp).i(o).i(cli)
                .i(peloRetorno ? 5 : baixado ? 1 : 0)
                .i(excluido ? 1 : 0);
            esp == 2 ? fTit.s(QString::number(r.entre(10000000000LL, 99999999999LL))) : fTit.nulo();
            fTit.m(moraValor).dt(dataTr).dt(baixa).i(tipoBaixa).i(fechada ? 1 : 0).i(baixaVencido).i(recompra)
                .i(prorrogado).i(protesto).i(devolvido).i(substituido);
            // The kept row stops one field short, at cnab_id. Since it gets its end later, these
            // titles stand after the others in the file, out of id order.
            if (peloRetorno) {
                fTit.s("06");
                fTit.guarda();
                pagosNoRetorno.push_back(
                    {titulo, valor, moraValor, desconto, baixa, std::move(linhaRetorno), std::move(restoRetorno)});
            } else {
                fTit.nulo().nulo().fim();
            }
            fDet.i(o).i(k).dt(venc).m(valor).i(prazo).m(liquido).s(sa.doc).fim();
            if (prorrogado)
                fPro.i(titulo).dt(vencAnterior).dt(venc).s("Pedido do cliente").dh(vencAnterior.addDays(-2), 36000)
                    .fim();
            if (protesto)
                fPrt.i(titulo).dt(venc.addDays(r.entre(3, 10)))
                    .s(QStringLiteral("%1º Tabelião de Protesto").arg(r.entre(1, 10))).s("Não pago").fim();
            // The settlement's posting: into the title's account, or the general cash; the
            // return's are its files' totals, below.
            if (baixado && !peloRetorno)
                lanca(25, titulo, 0, valor + moraValor, conta ? conta : 1, baixa,
                      QStringLiteral("BAIXA TÍTULO %1").arg(titulo));
        }
        // In cents: 10.00 plus 3.50 for each title, so ten titles cost 45.00.
        const long long despesas = 1000 + n * 350;
        const long long liquidoFinal = liquidoOp - despesas;
        const double prazoMedio = double(prazoSoma) / n;
        const int segundos = static_cast<int>(r.entre(28800, 64800));
        // The sheet has the same number as its operation, so o is written for both. Taxes are
        // whole-cent shares of the gross: 1000000 cents give 6500 for pis (0.65%) and 30000 for
        // cofins (3%). These positional values must be kept in step with the column list above.
        fOp.i(o).i(cli).dt(dataOp).s(QStringLiteral("%1:%2:00").arg(segundos / 3600, 2, 10, QChar(u'0'))
                                         .arg(segundos / 60 % 60, 2, 10, QChar(u'0')))
            .i(r.entre(1, 5)).d(prazoMedio, 4).d(fator, 9).d(fator * 1.1, 4).m(liquidoFinal).m(bruto).i(o)
            .i(fechada ? 1 : 0).i(invalida ? 1 : 0).m(0).m(bruto * 65 / 10000).m(bruto * 3 / 100).m(0).m(0)
            .m(bruto / 200).m(0).m(0).i(0).m(0).m(bruto - liquidoOp).m(0).m(bruto / 300).m(bruto / 200).m(despesas)
            .m(despesas).m(1000).i(0).d(2, 4).i(1).i(0).i(1).i(1);
        r.chance(0.1) ? fOp.s("Operação com cheques pré-datados") : fOp.nulo();
        fOp.d(prazoMedio, 4).m(bruto * 365 / 10000).d(fator * 1.2, 5).d(0, 2).fim();
        // Repeats the operation's totals in the sheet's own column order, so a change to a figure
        // in the operation row has to be made here too.
        fPl.i(o).i(cli).s("J").dt(dataOp).d(fator, 9).d(2, 4).i(1).i(1).d(prazoMedio, 4).m(0).d(0, 2)
            .m(bruto * 65 / 10000).m(bruto * 3 / 100).m(0).m(0).m(bruto / 200).m(0).m(0).i(0).m(0)
            .m(bruto - liquidoOp).m(0).m(bruto).m(bruto / 200).m(bruto / 300).m(despesas).m(liquidoFinal).d(fator, 4)
            .d(prazoMedio, 4).m(bruto).i(1).m(despesas).m(1000).i(0).m(bruto * 365 / 10000).i(0).fim();
        // The operation's net value leaves the general cash when it closes.
        if (fechada && !invalida)
            lanca(1, 0, o, -liquidoFinal, 1, dataOp, QStringLiteral("LÍQUIDO DE OPERAÇÃO %1").arg(o));
    }

    // The older bank return's applications, as it wrote them: files of one to twelve titles
    // paid on the same days, each row's `cnab` row and its key on the title, then the file's
    // totals naming no title in the account its window chose, dated on the latest payment.
    // One file in twenty has its value total reversed by the older cash book. Each title
    // names the account its file went into, as the remittance sent it from there; one in
    // twenty another account, one in fifty none. Drawn apart, so the rest of the data set is
    // the same whatever they draw.
    Sorteio contaDoTitulo(p.semente ^ 0x5EC0D7E57A6ULL);
    // The stable sort keeps titles paid on the same day in id order, so the split into files is
    // the same on each run.
    std::stable_sort(pagosNoRetorno.begin(), pagosNoRetorno.end(),
                     [](const PagoNoArquivo& a, const PagoNoArquivo& b) { return a.pago < b.pago; });
    {
        qint64 cnab = 0;
        QDate dia;
        int segundos = 0;
        // Each pass takes at least one title, so the loop always moves on; the last file may be
        // cut short by what is left.
        for (size_t i = 0; i < pagosNoRetorno.size();) {
            // A bank's file holds the payments of a few days.
            size_t n = std::min<size_t>(static_cast<size_t>(r.entre(1, 12)), pagosNoRetorno.size() - i);
            // Dates are sorted, so the first title paid more than three days after the file's
            // first one ends the file. Setting n to k also stops this loop.
            for (size_t k = 1; k < n; ++k)
                if (pagosNoRetorno[i].pago.daysTo(pagosNoRetorno[i + k].pago) > 3) n = k;
            const int conta = static_cast<int>(r.entre(2, 4));
            versao3::RetornoEmCurso arquivo;
            arquivo.conta = conta;
            for (size_t k = i; k < i + n; ++k) {
                const PagoNoArquivo& pg = pagosNoRetorno[k];
                // The amounts leave as decimal units, not cents, and the totals are rounded back
                // to cents below.
                versao3::SomaNoRetorno(arquivo, {pg.titulo, pg.valor / 100.0, pg.mora / 100.0, pg.desconto / 100.0,
                                                 pg.pago});
            }
            // The workstation's moment, on the file's day, later with each file.
            if (dia != arquivo.data) {
                dia = arquivo.data;
                segundos = static_cast<int>(r.entre(28800, 30600));
            } else {
                // Later files on the same day move on by 2 to 15 minutes. The cap of 86000 leaves
                // room for the two seconds added to the cash lines.
                segundos = std::min(86000, segundos + static_cast<int>(r.entre(120, 900)));
            }
            for (size_t k = i; k < i + n; ++k) {
                const PagoNoArquivo& pg = pagosNoRetorno[k];
                // One key per title, written both to its cnab row and to the end of the title's
                // row.
                ++cnab;
                fCnab.i(cnab).dh(dia, segundos).i(pg.titulo).s(versao3::kOcorrenciaPaga).dh(pg.pago, 0).fim();
                const double u = contaDoTitulo.u();
                // Picks an account from 2 to 6 that is never `conta`, because the shift is 1 to 4
                // within a ring of five: for account 4 and a shift of 3, (2 + 3) % 5 = 0 gives
                // account 2. It is drawn even when unused, so each title takes the same draws.
                const long long outra = 2 + (conta - 2 + contaDoTitulo.entre(1, contas - 1)) % contas;
                // Joins the kept row: first part, account, second part with its own leading tab,
                // then the key. Below 0.02 the account is 0, up to 0.07 another one, otherwise the
                // file's.
                fTit.inicio(pg.linha).i(u < 0.02 ? 0 : u < 0.07 ? outra : conta).inicio(pg.resto).i(cnab).fim();
            }
            i += n;
            long long valorTotal = 0;
            for (const versao3::TotalDoRetorno& t : versao3::TotaisDoRetorno(arquivo)) {
                // Rounded, not cut, because a decimal times 100 can land just below the whole
                // cent: 1.15 * 100 is slightly under 115.
                const long long v = std::llround(t.valor * 100);
                if (t.historico == 25) valorTotal = v;
                ++entrada;
                fEnt.i(entrada).i(t.historico).i(0).nulo().m(v).i(0).nulo().s(t.docto).s(t.descricao).i(1).i(conta)
                    .dt(dia).fim();
                // The title is 0 here and not NULL, as in the posting above, while lanca writes
                // NULL when there is no title.
                fCx.i(entrada).nulo().nulo().i(0).m(v).dh(dia, segundos + 2).i(conta).nulo().dt(dia).i(0).fim();
                ++linhas;
            }
            // With the setting off no draw is made, so switching it changes the later values as
            // well.
            if (p.estornosNoCaixaAntigo && r.entre(0, 19) == 0) {
                const long long v = std::llround(versao3::ValorDoEstornoNoCaixa(valorTotal / 100.0) * 100);
                const QByteArray estorno(versao3::kDescricaoEstornoNoCaixa);
                ++entrada;
                fEnt.i(entrada).i(25).nulo().nulo().m(v).i(1).dt(dia).nulo().s(estorno).i(0).i(conta).dt(dia).fim();
                // Ten minutes after the file, held to the last second of the day: 86000 + 600
                // would pass midnight.
                fCx.i(entrada).nulo().nulo().nulo().m(v).dh(dia, std::min(86399, segundos + 600)).i(conta)
                    .s(estorno).dt(dia).i(0).fim();
                ++linhas;
            }
        }
    }
    pagosNoRetorno.clear();

    // The rest of the cash book: transfers between accounts (two lines to one posting) and
    // the firm's expenses, spread over the whole period.
    const qint64 faltam = std::max<qint64>(0, p.linhasCaixa - linhas);
    // A transfer makes two lines, so the half left over by the expenses is halved again: 100
    // missing lines give 50 expenses and 25 transfers. Rounding can leave the total one line
    // short.
    const qint64 despesas = faltam / 2, transferencias = (faltam - despesas) / 2;
    for (qint64 k = 0; k < despesas + transferencias; ++k) {
        const QDate data = diaUtil(inicio.addDays(diasTotal * k / (despesas + transferencias)));
        // Odd turns are transfers until their quota is used: with 25 of them, k = 1, 3 ... 49
        // qualify and the rest are expenses.
        if (k % 2 == 1 && transferencias > k / 2) {
            const long long v = r.entre(1000, 5000000) * 100;
            // One side is always the general cash, account 1: money leaves it for account 2, or
            // comes into it from one of the accounts 2 to 6.
            const int de = 1 + static_cast<int>(r.entre(0, contas)), para = de == 1 ? 2 : 1;
            ++entrada;
            fEnt.i(entrada).i(24).nulo().nulo().m(v).i(1).dt(data).nulo().s("TRANSFERÊNCIA ENTRE CONTAS").i(0)
                .i(de).dt(data).fim();
            // Both lines carry the same posting and opposite amounts, so a transfer leaves the sum
            // over all accounts unchanged.
            fCx.i(entrada).nulo().nulo().nulo().m(-v).dh(data, 40000).i(de).s("Transferência").dt(data).i(0).fim();
            fCx.i(entrada).nulo().nulo().nulo().m(v).dh(data, 40000).i(para).s("Transferência").dt(data).i(0).fim();
            linhas += 2;
        } else {
            const int hist = 31 + static_cast<int>(r.entre(0, 10));
            lanca(hist, 0, 0, -r.entre(500, 2000000), 1, data,
                  QStringLiteral("Despesa %1 D'Ávila & Cia").arg(hist));
        }
    }

    // The loader reads these files by name, so they must be flushed before the list is returned;
    // closing is also what puts them on it.
    fOp.fechar();
    fPl.fechar();
    fDet.fechar();
    fTit.fechar();
    fCnab.fechar();
    fPro.fechar();
    fPrt.fechar();
    fEnt.fechar();
    fCx.fechar();

    {
        Arquivo f(pasta, QStringLiteral("sacados"),
                  QStringLiteral("sacados_id, cnpj_cpf, sacado, endereco_cob, praca_pagto, cep, uf, primeira_op, "
                                 "ultima_op, telefone, contato, bairro"),
                  &lista);
        // Written last because the first and last operation dates are complete only after the
        // operation loop.
        for (int i = 0; i < p.sacados; ++i) {
            const Sacado& sa = sacados[static_cast<size_t>(i)];
            // "1" plus eleven CPF digits makes 12 characters; a CNPJ makes 15.
            const bool pessoa = sa.doc.size() == 12;
            f.i(i + 1).s(sa.doc).s(pessoa ? nomePessoa(r) : nomeEmpresa(r)).s(endereco(r)).s(r.um(kCidades))
                .i(r.entre(1000000, 19999999)).s("SP").dt(sa.primeira).dt(sa.ultima).s(fone(r)).s(nomePessoa(r))
                .s(r.um(kBairros)).fim();
        }
        f.fechar();
    }

    {
        Arquivo f(pasta, QStringLiteral("acertos"),
                  QStringLiteral("cli_id, historico_id, valor, data_lanc, data_comp, operacao_id, observacoes"), &lista);
        for (int k = 0; k < p.acertos; ++k) {
            const QDate data = diaUtil(inicio.addDays(diasTotal * k / std::max(1, p.acertos)));
            // Both the dates and the operation ids advance evenly, so an adjustment points to an
            // operation of about its own date: k = 10000 of 20000 with 50000 operations gives
            // 25001.
            const int op = 1 + static_cast<int>(std::min<long long>(ops - 1, static_cast<long long>(ops) * k /
                                                                                  std::max(1, p.acertos)));
            f.i(1 + r.enviesado(p.clientes, 1.5)).i(r.chance(0.5) ? 15 : 13)
                .m((r.chance(0.5) ? -1 : 1) * r.entre(100, 500000)).dt(data).dh(data, 50000);
            r.chance(0.6) ? f.i(op) : f.nulo();
            f.s(r.chance(0.5) ? "Mora paga pelo cliente" : "Acerto de operação d'Ávila").fim();
        }
        f.fechar();
    }
    return lista;
}

namespace {

// Quotes a text for SQL. Backslashes are doubled first; the other way round, the one added before
// a quote would be doubled as well and the quote would end the string.
QByteArray literal(const QString& s) {
    QByteArray b = s.toUtf8();
    b.replace('\\', "\\\\").replace('\'', "\\'");
    return "'" + b + "'";
}

// At the version this program reads, so that its first start on the data set upgrades nothing.
const QByteArray kConfiguracoes =
    "INSERT INTO configs_empresa (configs_empresa_id, cnpj, empresa, cep, endereco, bairro, cidade, uf, rep_legal, "
    "rep_cpf, rep_rg, telefone, fax, email, id_zizuzedav, bd_versao) VALUES (1, '136925814000184', "
    "'ZIZUZEDAV FOMENTO MERCANTIL LTDA', 1310100, 'AVENIDA PAULISTA, 1000 CONJ 12', 'BELA VISTA', 'SÃO PAULO', "
    "'SP', 'CARLOS EDUARDO PEREIRA', 131415926590, '123456789', '(11) 3251-0000', '(11) 3251-0001', "
    "'CONTATO@ZIZUZEDAV.COM.BR', NULL, " +
    QByteArray::number(kVersaoBanco) +
    ");\n"
    "INSERT INTO configs_taxas (configs_taxas_id, pis, cofins, iss, irpf, csll, iof_pj, iof_pf, cpmf, adv, "
    "fator, mora, float_padrao, tempo_adic) VALUES (1, 0.65, 3, 5, 1.5, 1, 1.5, 3, 0, 0.5, 3.5, 5, 2, 0);\n";

}  // namespace

// Creates the database, generates the files, then loads them, and returns only when every client
// has finished. Failures are thrown. The folder name carries the process id and the database name,
// so runs at the same time don't share files.
void CarregaPerfil(const ServidorTeste& s, const QString& banco, const PerfilDados& p) {
    criarBanco(s, banco, {QStringLiteral("db/schema.sql"), QStringLiteral("db/seed.sql")});
    const QString pasta = QDir::temp().filePath(QStringLiteral("quelvar-dados-%1-%2")
                                                    .arg(QCoreApplication::applicationPid())
                                                    .arg(banco));
    // Set up before the files are generated, so the folder goes away even when a later step
    // throws. The client processes are declared after it and are therefore destroyed before the
    // folder is removed.
    struct Limpa {
        QString p;
        ~Limpa() { QDir(p).removeRecursively(); }
    } limpa{pasta};
    const QList<TabelaGerada> tabelas = GeraArquivos(p, pasta);

    // The secondary keys of the tables to load, dropped before and built again after the
    // load: building a key from sorted rows is much faster than growing it row by row.
    const QString conn = s.stringConexao(banco);
    // By lower-case table name, the clauses of one ALTER TABLE that drops the secondary keys and
    // of one that adds them again.
    QHash<QString, QString> dropar, criar;
    {
        QSqlQuery q = db::executar(
            conn, QStringLiteral("SELECT TABLE_NAME, INDEX_NAME, NON_UNIQUE, GROUP_CONCAT(CONCAT('`', COLUMN_NAME, '`', "
                                 "IFNULL(CONCAT('(', SUB_PART, ')'), '')) ORDER BY SEQ_IN_INDEX) FROM "
                                 "information_schema.STATISTICS WHERE TABLE_SCHEMA = ? AND INDEX_NAME <> 'PRIMARY' "
                                 "GROUP BY TABLE_NAME, INDEX_NAME, NON_UNIQUE"),
            {banco});
        while (q.next()) {
            // Lower case here and in the loading loop, so the lookup doesn't depend on how the
            // server reports the name.
            const QString t = q.value(0).toString().toLower(), i = q.value(1).toString();
            QString& d = dropar[t];
            QString& c = criar[t];
            d += (d.isEmpty() ? QString() : QStringLiteral(", ")) + QStringLiteral("DROP INDEX `%1`").arg(i);
            // Column order and prefix lengths come from the query, so the rebuilt key has the
            // columns of the dropped one, for example ADD KEY `k` (`nome`(10)). NON_UNIQUE equal
            // to 0 marks a unique key.
            c += (c.isEmpty() ? QString() : QStringLiteral(", ")) +
                 QStringLiteral("ADD %1 `%2` (%3)")
                     .arg(q.value(2).toInt() == 0 ? QStringLiteral("UNIQUE KEY") : QStringLiteral("KEY"), i,
                          q.value(3).toString());
        }
    }
    // The query went out of scope with the block above, so none outlives its connection.
    db::fecharConexoes();

    // The tables load side by side, each through its own client.
    std::vector<std::unique_ptr<QProcess>> processos;
    // Runs parallel to `processos`: the same index gives the table that a client is loading.
    QStringList nomes;
    // Starts a client, hands it its statements and returns without waiting for the load.
    auto carregar = [&](const QString& nome, const QByteArray& sql) {
        auto proc = std::make_unique<QProcess>();
        // Error messages arrive with the normal output, where the check at the end looks for them.
        proc->setProcessChannelMode(QProcess::MergedChannels);
        proc->start(QStringLiteral("mariadb"), {QStringLiteral("--defaults-extra-file=") + s.clientCnf,
                                                QStringLiteral("--local-infile=1"), banco});
        if (!proc->waitForStarted(10000)) throw std::runtime_error("mariadb client did not start");
        // The checks are switched off only for this client's session. Tables load in no fixed
        // order, so a row may arrive before the one it refers to.
        proc->write("SET unique_checks = 0; SET foreign_key_checks = 0;\n" + sql);
        // The end of input is what makes the client exit; without it the unlimited wait below
        // would not return.
        proc->closeWriteChannel();
        processos.push_back(std::move(proc));
        nomes << nome;
    };
    carregar(QStringLiteral("configs"), kConfiguracoes);
    for (const TabelaGerada& t : tabelas) {
        const QString tabela = t.tabela.toLower();
        // Small tables, and tables without secondary keys, are loaded with their keys in place;
        // 10000 rows is still small.
        const bool grande = t.linhas > 10000 && dropar.contains(tabela);
        QByteArray sql;
        // Drop, load and rebuild go through the same client, which runs them in this order.
        if (grande) sql += "ALTER TABLE " + tabela.toUtf8() + " " + dropar[tabela].toUtf8() + ";\n";
        sql += "LOAD DATA LOCAL INFILE " + literal(t.arquivo) + " INTO TABLE " + tabela.toUtf8() +
               " CHARACTER SET utf8mb4 " + t.colunas.toUtf8() + ";\n";
        if (grande) sql += "ALTER TABLE " + tabela.toUtf8() + " " + criar[tabela].toUtf8() + ";\n";
        // Refreshes the optimizer's statistics after the bulk load.
        sql += "ANALYZE TABLE " + tabela.toUtf8() + ";\n";
        carregar(tabela, sql);
    }
    const bool verboso = !qEnvironmentVariableIsEmpty("QUELVAR_DADOS_VERBOSO");
    QElapsedTimer relogio;
    relogio.start();
    QString falhas;
    for (size_t i = 0; i < processos.size(); ++i) {
        QProcess& proc = *processos[i];
        // Waits in starting order, without a time limit. A client that finished earlier is
        // reported only when its turn comes, so the printed time is an upper bound for it.
        proc.waitForFinished(-1);
        const QByteArray saida = proc.readAll();
        // A crash, a non-zero exit code or an error in the output each count as failure. They are
        // collected, not thrown at once, so the remaining clients can finish while their files
        // still exist.
        if (proc.exitStatus() != QProcess::NormalExit || proc.exitCode() != 0 || saida.contains("ERROR"))
            falhas += nomes[static_cast<qsizetype>(i)] + QStringLiteral(": ") + QString::fromUtf8(saida);
        if (verboso)
            std::fprintf(stderr, "%-20s loaded at %.1f s\n", qPrintable(nomes[static_cast<qsizetype>(i)]),
                         relogio.elapsed() / 1000.0);
    }
    if (!falhas.isEmpty()) throw std::runtime_error("loading the data set failed: " + falhas.toStdString());
}

}  // namespace quelvar::teste
