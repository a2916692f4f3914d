/*
 * Keeps settings as typed values under key paths in one INI file, and writes the run's trace file.
 * Reads go through a parsed copy held in memory, which is trusted only while the file's identity
 * on disk is unchanged. Writes take a lock file, fetch the current sections, change them in
 * memory, replace the whole file and then refresh the copy. That order matters: changing sections
 * fetched before the lock was held could undo what another program wrote meanwhile.
 */
#include "registro.h"

#include "estado.h"
#include "pastas.h"

#include <QFile>
#include <QLockFile>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QSaveFile>
#include <QTextStream>
#include <atomic>
#include <sys/stat.h>

namespace quelvar {
namespace {

constexpr QFileDevice::Permissions kSoDono = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

struct Secao {
    QString caminho;
    QList<ValorRegistro> valores;
};

// Names and paths are escaped so that "=", "[", "]", "%" and line breaks survive.
QString escapar(const QString& s, const QString& especiais) {
    // The percent sign is escaped along with the caller's special characters, so a literal "%3D"
    // in a name is not decoded on reading. With "=" special, "a=b" becomes "a%3Db".
    QString r;
    for (QChar c : s) {
        if (c == '%' || c == '\n' || c == '\r' || especiais.contains(c))
            r += QStringLiteral("%%1").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
        else
            r += c;
    }
    return r;
}

QString desescapar(const QString& s) {
    QString r;
    for (qsizetype i = 0; i < s.size(); ++i) {
        // Decodes only a percent sign followed by two characters that parse as hex; anything else
        // is copied as it stands, so "50%" stays "50%".
        if (s[i] == '%' && i + 2 < s.size()) {
            bool ok = false;
            const ushort u = s.mid(i + 1, 2).toUShort(&ok, 16);
            if (ok) {
                r += QChar(u);
                i += 2;
                continue;
            }
        }
        r += s[i];
    }
    return r;
}

// Keeps a text value on one line of the file. Backslashes are doubled so that they differ from the
// escapes: C:\novo is stored as C:\\novo, and without the doubling its "\n" would come back as a
// line break.
QString escaparTexto(const QByteArray& utf8) {
    QString r;
    for (QChar c : QString::fromUtf8(utf8)) {
        if (c == '\\') r += QStringLiteral("\\\\");
        else if (c == '\n') r += QStringLiteral("\\n");
        else if (c == '\r') r += QStringLiteral("\\r");
        else if (c == QChar(0)) r += QStringLiteral("\\0");
        else r += c;
    }
    return r;
}

QByteArray desescaparTexto(const QString& s) {
    QString r;
    for (qsizetype i = 0; i < s.size(); ++i) {
        // A backslash that ends the text has nothing to escape and is kept. Before a character
        // with no special meaning the backslash is dropped, which is also how a doubled one
        // becomes single.
        if (s[i] == '\\' && i + 1 < s.size()) {
            const QChar n = s[++i];
            if (n == 'n') r += '\n';
            else if (n == 'r') r += '\r';
            else if (n == '0') r += QChar(0);
            else r += n;
        } else {
            r += s[i];
        }
    }
    return r.toUtf8();
}

// String has no type name, so its line carries no ":type" suffix, and lerArquivo takes a missing
// suffix as String. The other names must match the ones tested there.
QString nomeTipo(TipoRegistro t) {
    switch (t) {
        case TipoRegistro::String: return {};
        case TipoRegistro::Binary: return QStringLiteral("binary");
        case TipoRegistro::Dword: return QStringLiteral("dword");
        case TipoRegistro::Outro: return QStringLiteral("other");
    }
    return {};
}

// Gives a key one spelling for lookups: "/A/B/" becomes "A\B". Letter case is left alone because
// acharSecao ignores it.
QString normalizarCaminho(QString c) {
    c.replace('/', '\\');
    while (c.startsWith('\\')) c.remove(0, 1);
    while (c.endsWith('\\')) c.chop(1);
    return c;
}

QList<Secao> lerArquivo(const QString& caminho) {
    QList<Secao> secoes;
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) return secoes;
    QTextStream in(&f);
    in.setEncoding(QStringConverter::Utf8);
    Secao* atual = nullptr;
    while (!in.atEnd()) {
        const QString linha = in.readLine();
        // Blank lines and ";" lines are not kept in the sections, so the next write of the store
        // drops them.
        if (linha.isEmpty() || linha.startsWith(';')) continue;
        if (linha.startsWith('[') && linha.endsWith(']')) {
            secoes.append({desescapar(linha.mid(1, linha.size() - 2)), {}});
            // Appending can move the list's items, so the pointer is taken again after every new
            // section.
            atual = &secoes.last();
            continue;
        }
        // Values that come before the first section header belong to no key and are skipped, as
        // are lines without "=".
        if (!atual) continue;
        // gravar escapes "=" in names, so the first one is the separator and any later ones belong
        // to the data: "a=b=c" is the value a with the text "b=c".
        const qsizetype igual = linha.indexOf('=');
        if (igual < 0) continue;
        QString nome = linha.left(igual);
        const QString dados = linha.mid(igual + 1);
        ValorRegistro v;
        // A colon in a name is escaped too, so the first one starts the type: "cor:dword=01000000"
        // gives the name cor, type Dword and four bytes.
        const qsizetype doisPontos = nome.indexOf(':');
        QString tipo;
        if (doisPontos >= 0) {
            tipo = nome.mid(doisPontos + 1);
            nome = nome.left(doisPontos);
        }
        v.nome = desescapar(nome);
        if (tipo.isEmpty()) {
            v.tipo = TipoRegistro::String;
            v.dados = desescaparTexto(dados);
        } else if (tipo == QLatin1String("binary")) {
            v.tipo = TipoRegistro::Binary;
            v.dados = QByteArray::fromHex(dados.toLatin1());
        } else if (tipo == QLatin1String("dword")) {
            v.tipo = TipoRegistro::Dword;
            v.dados = QByteArray::fromHex(dados.toLatin1());
        } else {
            // A type name not known here keeps its bytes as Outro, and is written back with the
            // suffix "other".
            v.tipo = TipoRegistro::Outro;
            v.dados = QByteArray::fromHex(dados.toLatin1());
        }
        atual->valores.append(v);
    }
    return secoes;
}

// The file as last read or written by this process, kept while the file on disk is that
// same file: same inode, size and modification time. Writers replace the file (QSaveFile),
// so any change from another program shows as a new identity.
struct Identidade {
    bool existe = false;
    dev_t dispositivo = 0;
    ino_t inode = 0;
    off_t tamanho = 0;
    timespec modificado{};
    // The system sets this time itself, so a file altered in place whose modification time was
    // then put back still compares as different.
    timespec alterado{};

    bool operator==(const Identidade& o) const {
        return existe == o.existe && dispositivo == o.dispositivo && inode == o.inode && tamanho == o.tamanho &&
               modificado.tv_sec == o.modificado.tv_sec && modificado.tv_nsec == o.modificado.tv_nsec &&
               alterado.tv_sec == o.alterado.tv_sec && alterado.tv_nsec == o.alterado.tv_nsec;
    }
};

Identidade identidade(const QString& caminho) {
    Identidade id;
    struct stat st {};
    // When the file cannot be examined the identity stays at its defaults. Two such identities are
    // equal, so an absent file is remembered as well.
    if (::stat(QFile::encodeName(caminho).constData(), &st) != 0) return id;
    id.existe = true;
    id.dispositivo = st.st_dev;
    id.inode = st.st_ino;
    id.tamanho = st.st_size;
    id.modificado = st.st_mtim;
    id.alterado = st.st_ctim;
    return id;
}

// Counts parses of an existing file, not answers from memory. Atomic because LeiturasRegistro
// reads it without taking the mutex.
std::atomic<int> g_leituras{0};

// The one parsed copy of the process. The mutex guards all the other fields, and the path is kept
// so that a change of configuration folder forces a new read.
struct Memoria {
    QMutex trava;
    bool valida = false;
    QString caminho;
    Identidade id;
    QList<Secao> secoes;
};

Memoria& memoria() {
    // Created on first use, so it is ready even if a setting is read while other static objects
    // are still being built.
    static Memoria m;
    return m;
}

// The parsed file, read again only when it changed.
QList<Secao> ler() {
    Memoria& m = memoria();
    QMutexLocker l(&m.trava);
    const QString caminho = ArquivoRegistro();
    // Looked at before reading: a file replaced in between is read again next time.
    const Identidade id = identidade(caminho);
    // The list is implicitly shared: returning it is cheap, and a caller that changes its copy
    // detaches it and leaves the remembered one as it was.
    if (m.valida && m.caminho == caminho && m.id == id) return m.secoes;
    m.secoes = id.existe ? lerArquivo(caminho) : QList<Secao>();
    if (id.existe) ++g_leituras;
    m.caminho = caminho;
    m.id = id;
    m.valida = true;
    return m.secoes;
}

// After this process wrote the file, still holding the store's lock file: no other
// program can have changed it since.
void lembrar(const QList<Secao>& secoes) {
    Memoria& m = memoria();
    QMutexLocker l(&m.trava);
    m.caminho = ArquivoRegistro();
    // Taken after the commit, because the replaced file has a new inode. If it cannot be examined,
    // the copy is marked invalid and the next ler reads again.
    m.id = identidade(m.caminho);
    m.secoes = secoes;
    m.valida = m.id.existe;
}

// Writes the whole store to a temporary file that replaces the old one only on commit. Readers
// therefore see the old or the new content, never half of it, and a failed write leaves the old
// file in place.
bool gravar(const QList<Secao>& secoes) {
    QSaveFile f(ArquivoRegistro());
    if (!f.open(QIODevice::WriteOnly)) return false;
    // Set before any content is written, so that the settings are meant for their owner alone.
    f.setPermissions(kSoDono);
    QByteArray out;
    for (const Secao& s : secoes) {
        out += '[' + escapar(s.caminho, QStringLiteral("[]")).toUtf8() + "]\n";
        for (const ValorRegistro& v : s.valores) {
            // Besides the separators, "[" and ";" are escaped because a line starting with them
            // could be read as a section header or a comment.
            QString nome = escapar(v.nome, QStringLiteral("=:[;"));
            const QString tipo = nomeTipo(v.tipo);
            if (!tipo.isEmpty()) nome += ':' + tipo;
            const QString dados =
                v.tipo == TipoRegistro::String ? escaparTexto(v.dados) : QString::fromLatin1(v.dados.toHex());
            out += nome.toUtf8() + '=' + dados.toUtf8() + '\n';
        }
        out += '\n';
    }
    f.write(out);
    return f.commit();
}

qsizetype acharSecao(const QList<Secao>& secoes, const QString& caminho) {
    for (qsizetype i = 0; i < secoes.size(); ++i)
        if (secoes[i].caminho.compare(caminho, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

// Read-modify-write under a lock shared by every program of the user.
template <typename F>
void alterar(F&& mudanca) {
    // The lock is a file of its own because each save replaces the INI file. It is held until the
    // function ends, covering the read, the change, the save and lembrar.
    QLockFile trava(ArquivoRegistro() + QStringLiteral(".lock"));
    trava.setStaleLockTime(10000);
    // Waits up to five seconds for another program; without the lock the change is not made. A
    // lock older than ten seconds counts as abandoned and may be taken over.
    if (!trava.tryLock(5000)) return;
    QList<Secao> secoes = ler();
    // A change that returns false means there is nothing to save, so the file is not rewritten.
    // After a failed save the remembered copy stays as it was.
    if (mudanca(secoes) && gravar(secoes)) lembrar(secoes);
}

// Sets values and then removes others in one rewrite of the store. A name present in both lists
// ends up removed.
void gravarValores(const QString& chave, const QList<ValorRegistro>& novos, const QStringList& apagar = {}) {
    const QString caminho = normalizarCaminho(chave);
    alterar([&](QList<Secao>& secoes) {
        // Creating a key creates every missing key on its path.
        const QStringList partes = caminho.split('\\', Qt::SkipEmptyParts);
        QString acumulado;
        for (const QString& p : partes) {
            // For "A\B\C" this visits A, A\B and A\B\C, and appends the ones that have no section
            // yet.
            acumulado = acumulado.isEmpty() ? p : acumulado + '\\' + p;
            if (acharSecao(secoes, acumulado) < 0) secoes.append({acumulado, {}});
        }
        // Taken only after the missing sections are in, since an append could move the items under
        // the reference.
        Secao& s = secoes[acharSecao(secoes, caminho)];
        // A worksheet's key holds thousands of values: found by name through an index.
        QHash<QString, qsizetype> posicao;
        posicao.reserve(s.valores.size() + novos.size());
        // Runs from last to first so that, with duplicate names, the first position wins. That is
        // the value LeValorRegistro returns, so an update reaches the one that is read.
        for (qsizetype i = s.valores.size() - 1; i >= 0; --i) posicao.insert(s.valores[i].nome.toLower(), i);
        for (const ValorRegistro& novo : novos) {
            const QString nome = novo.nome.toLower();
            const auto it = posicao.constFind(nome);
            if (it != posicao.cend()) {
                // Only type and data change; the value keeps its place and the spelling its name
                // was first stored with.
                s.valores[*it].tipo = novo.tipo;
                s.valores[*it].dados = novo.dados;
            } else {
                // The size before the append is the index of the new item. Recording it makes a
                // repeated name in the same batch overwrite the value instead of adding another.
                posicao.insert(nome, s.valores.size());
                s.valores.append(novo);
            }
        }
        if (!apagar.isEmpty()) {
            QSet<QString> nomes;
            for (const QString& nome : apagar) nomes.insert(nome.toLower());
            // Removal comes last because it shifts the items and would make the recorded positions
            // wrong.
            s.valores.removeIf([&](const ValorRegistro& v) { return nomes.contains(v.nome.toLower()); });
        }
        return true;
    });
}

void gravarValor(const QString& chave, const QString& valor, TipoRegistro tipo, const QByteArray& dados) {
    gravarValores(chave, {ValorRegistro{valor, tipo, dados}});
}

}  // namespace

int LeiturasRegistro() { return g_leituras.load(); }

QString ArquivoRegistro() { return PastaConfiguracao() + QStringLiteral("/registry.ini"); }

// Returns a snapshot: writes made later do not show in it. A missing key comes back with its
// normalized path and existe false.
ChaveRegistro AbreChave(RaizRegistro, const QString& chave) {
    ChaveRegistro c;
    c.caminho = normalizarCaminho(chave);
    const QList<Secao> secoes = ler();
    const qsizetype i = acharSecao(secoes, c.caminho);
    if (i >= 0) {
        c.existe = true;
        c.valores = secoes[i].valores;
    }
    return c;
}

QString LeValorRegistro(const ChaveRegistro& chave, const QString& valor) {
    if (!chave.existe) return {};
    for (const ValorRegistro& v : chave.valores) {
        if (v.nome.compare(valor, Qt::CaseInsensitive) != 0) continue;
        switch (v.tipo) {
            case TipoRegistro::String: {
                const QString s = QString::fromUtf8(v.dados);
                // Text ends at the first NUL, as a C string does: "ab", NUL, "cd" is read as "ab".
                const qsizetype nul = s.indexOf(QChar(0));
                return nul < 0 ? s : s.left(nul);
            }
            case TipoRegistro::Binary: {
                // Up to four bytes: the first two as a signed 16-bit little-endian number.
                if (v.dados.size() > 4) return {};
                // Missing bytes count as zero, so empty data gives "0". The bytes 2C 01 give 44 +
                // 256 = "300", and FF FF gives "-1". A third and fourth byte are accepted but not
                // used.
                const auto b0 = v.dados.size() > 0 ? static_cast<quint8>(v.dados[0]) : 0;
                const auto b1 = v.dados.size() > 1 ? static_cast<quint8>(v.dados[1]) : 0;
                return QString::number(static_cast<qint16>(b0 | (b1 << 8)));
            }
            default:
                // Dword and Outro values read as empty text, which the caller cannot tell from a
                // missing value.
                return {};
        }
    }
    return {};
}

QString GetString(RaizRegistro raiz, const QString& chave, const QString& valor) {
    return LeValorRegistro(AbreChave(raiz, chave), valor);
}

void SaveString(RaizRegistro, const QString& chave, const QString& valor, const QString& texto) {
    gravarValor(chave, valor, TipoRegistro::String, texto.toUtf8());
}

void SaveStrings(RaizRegistro, const QString& chave, const QList<QPair<QString, QString>>& valores,
                 const QStringList& apagar) {
    // With nothing to set or remove it stops here; going on would create the key and rewrite the
    // file.
    if (valores.isEmpty() && apagar.isEmpty()) return;
    QList<ValorRegistro> novos;
    novos.reserve(valores.size());
    for (const auto& [nome, texto] : valores) novos.append({nome, TipoRegistro::String, texto.toUtf8()});
    gravarValores(chave, novos, apagar);
}

void SaveValorTipado(RaizRegistro, const QString& chave, const QString& valor, TipoRegistro tipo,
                     const QByteArray& dados) {
    gravarValor(chave, valor, tipo, dados);
}

void DeleteKey(RaizRegistro, const QString& chave) {
    const QString caminho = normalizarCaminho(chave);
    alterar([&](QList<Secao>& secoes) {
        const qsizetype i = acharSecao(secoes, caminho);
        if (i < 0) return false;
        // The trailing backslash limits the match to real subkeys: A\B\C keeps A\B from being
        // deleted, while A\BC does not.
        const QString prefixo = caminho + '\\';
        for (const Secao& s : secoes)
            if (s.caminho.startsWith(prefixo, Qt::CaseInsensitive)) return false;
        secoes.removeAt(i);
        return true;
    });
}

QString ArquivoDebug() { return PastaUsuario() + QStringLiteral("/log") + CarimboLog + QStringLiteral(".txt"); }

bool GravaDebug(const QString& texto) {
    // With tracing off there is nothing to write, and that counts as success.
    if (ModoDebug != 1) return true;
    const QString caminho = ArquivoDebug();
    QString antigo;
    {
        // The inner block closes the old file before it is replaced.
        QFile f(caminho);
        if (f.exists()) {
            if (!f.open(QIODevice::ReadOnly)) return false;
            QTextStream in(&f);
            in.setEncoding(QStringConverter::Utf8);
            while (!in.atEnd()) antigo += '\n' + in.readLine();
        }
    }
    QSaveFile f(caminho);
    if (!f.open(QIODevice::WriteOnly)) return false;
    f.setPermissions(kSoDono);
    // The new line goes in front, so the whole file is rewritten on each call. Each old line was
    // read with a line break before it, which leaves a blank line between entries: writing a and
    // then b gives b, a blank line, a.
    f.write((texto + '\n' + antigo + '\n').toUtf8());
    return f.commit();
}

}  // namespace quelvar
