/*
 * Turns a password into a salted, iterated SHA-256 text and checks typed entries against it.
 * HashSenha and ConfereSenha both go through deriva, so one typed password, salt and count give
 * one digest on either side. leHash is the single reader of the stored form, for checking as well
 * as for EhHashDeSenha. SenhaSupervisor takes its hash from SenhaSupervHash, which first swaps the
 * start-up marker in the shared SenhaSuperv for a real hash.
 */
#include "senha.h"

#include "estado.h"
#include "inicio.h"
#include "prompter.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QStringList>

namespace quelvar {
namespace {

const QString kPrefixo = QStringLiteral("sha256");
constexpr int kIteracoes = 100000;
constexpr qsizetype kBytesSal = 16;
// Bounds what a damaged or hostile settings file can make us compute.
constexpr int kMaxIteracoes = 10000000;

// The first digest covers salt and password; each later one covers the previous digest, salt and
// password. A change to this order or to the UTF-8 encoding makes every hash already stored stop
// matching.
QByteArray deriva(const QString& senha, const QByteArray& sal, int iteracoes) {
    const QByteArray texto = senha.toUtf8();
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(sal);
    h.addData(texto);
    QByteArray r = h.result();
    for (int i = 1; i < iteracoes; ++i) {
        h.reset();
        h.addData(r);
        h.addData(sal);
        h.addData(texto);
        r = h.result();
    }
    return r;
}

// Lower case only, as toHex writes it: "ab" passes, "AB" and "abc" do not.
bool ehHex(const QString& s) {
    if (s.isEmpty() || s.size() % 2 != 0) return false;
    for (QChar c : s)
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'))) return false;
    return true;
}

struct HashLido {
    int iteracoes = 0;
    QByteArray sal;
    QByteArray hash;
};

bool leHash(const QString& texto, HashLido* lido) {
    const QStringList partes = texto.split(QLatin1Char('$'));
    if (partes.size() != 4 || partes[0] != kPrefixo) return false;
    bool ok = false;
    const int n = partes[1].toInt(&ok);
    // The comparison with the number written back refuses spellings toInt accepts, such as "+5" or
    // "007".
    if (!ok || n < 1 || n > kMaxIteracoes || partes[1] != QString::number(n)) return false;
    if (!ehHex(partes[2]) || !ehHex(partes[3]) || partes[3].size() != 64) return false;
    if (lido) {
        lido->iteracoes = n;
        lido->sal = QByteArray::fromHex(partes[2].toLatin1());
        lido->hash = QByteArray::fromHex(partes[3].toLatin1());
    }
    return true;
}

// Compares every byte, so the time taken does not tell how much of a guess was right.
bool iguais(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size()) return false;
    unsigned char dif = 0;
    for (qsizetype i = 0; i < a.size(); ++i) dif |= static_cast<unsigned char>(a[i] ^ b[i]);
    return dif == 0;
}

}  // namespace

QString HashSenha(const QString& senha) {
    QByteArray sal(kBytesSal, Qt::Uninitialized);
    // fillRange counts 32-bit words, 16 / 4 = 4 here, so kBytesSal must stay a multiple of 4 or
    // its last bytes remain uninitialized.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(sal.data()), kBytesSal / 4);
    const QByteArray h = deriva(senha, sal, kIteracoes);
    return kPrefixo + QLatin1Char('$') + QString::number(kIteracoes) + QLatin1Char('$') +
           QString::fromLatin1(sal.toHex()) + QLatin1Char('$') + QString::fromLatin1(h.toHex());
}

bool ConfereSenha(const QString& digitada, const QString& armazenada) {
    HashLido lido;
    if (!leHash(armazenada, &lido)) return false;
    // Uses the stored count, not kIteracoes, so older hashes still match after that constant
    // changes.
    return iguais(deriva(digitada, lido.sal, lido.iteracoes), lido.hash);
}

bool EhHashDeSenha(const QString& texto) { return leHash(texto, nullptr); }

const QString& SenhaSupervHash() {
    if (SenhaSuperv == kSenhaSupervPadraoAdiada) SenhaSuperv = HashSenha(QString::fromLatin1(kSenhaSupervPadrao));
    return SenhaSuperv;
}

bool SenhaSupervisor() {
    const QString titulo = QStringLiteral("Insira senha superusuário");
    const std::optional<QString> digitada = prompter().entrada(titulo, titulo, QString(), true);
    if (ConfereSenha(digitada.value_or(QString()), SenhaSupervHash())) return true;
    MsgBox(QStringLiteral("Senha incorreta, tente novamente"), Icone::Critico, QStringLiteral("Atencão"));
    return false;
}

}  // namespace quelvar
