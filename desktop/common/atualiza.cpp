#include "atualiza.h"

#include "estado.h"
#include "lancador.h"
#include "numeros.h"
#include "pastas.h"
#include "programa.h"
#include "registro.h"

#include <optional>

namespace quelvar {
namespace {

const QString kChave = QStringLiteral("Software\\Quelvar\\Versao");

void grava(const QString& valor, const QString& texto) { SaveString(HKEY_CURRENT_USER, kChave, valor, texto); }

// The announced version code; nullopt when there is none or it is not a number (then
// nothing is known to be newer and nothing is written).
std::optional<double> versaoServidor() {
    const QString t = GetString(HKEY_CURRENT_USER, kChave, QStringLiteral("QuelvarServidor"));
    if (t.isEmpty()) return std::nullopt;
    return LerNumero(t.trimmed());
}

void registraNovaVersao() {
    grava(QStringLiteral("NovaAtualizacao"), QStringLiteral("1"));
    grava(QStringLiteral("QuelvarLocal"), TextoNumero(IDR_VERSAO));
}

}  // namespace

AcaoAtualiza AtualizaAutomaticLogica() {
    AcaoAtualiza acao;
    const std::optional<double> servidor = versaoServidor();
    if (!servidor) return acao;
    if (IDR_VERSAO >= *servidor) {
        grava(QStringLiteral("QuelvarServidor"), TextoNumero(*servidor));
        grava(QStringLiteral("NovaAtualizacao"), QStringLiteral("0"));
    } else {
        acao.mostrarPrompt = true;
        registraNovaVersao();
    }
    return acao;
}

AcaoAtualiza AtualizaLogica(int janelasCarregadas, QTime agora) {
    AcaoAtualiza acao;
    // Only while the user is not working in some window.
    if (janelasCarregadas > 2) return acao;
    const std::optional<double> servidor = versaoServidor();
    if (!servidor) return acao;
    if (*servidor > IDR_VERSAO) {
        acao.mostrarPrompt = agora.minute() % 10 == 0;
        acao.mostrarBotao = true;
        registraNovaVersao();
    } else {
        grava(QStringLiteral("NovaAtualizacao"), QStringLiteral("0"));
    }
    return acao;
}

bool IniciaAtualizando() {
    const QString programa = ProgramaNaPasta(PastaPrograma(), QStringLiteral("Atualizando.exe"));
    if (programa.isEmpty()) {
        GravaDebug(QStringLiteral("Atualizando não encontrado na pasta do programa"));
        return false;
    }
    if (lancador().iniciar(programa, {}, EstiloJanela::Normal) == 0) {
        GravaDebug(QStringLiteral("Atualizando não pôde ser iniciado"));
        return false;
    }
    return true;
}

void AceitaAtualizacao() {
    grava(QStringLiteral("NovaAtualizacao"), QStringLiteral("0"));
    // Ending without a running updater would leave the user with no program at all.
    if (IniciaAtualizando()) EncerraPrograma(0);
}

}  // namespace quelvar
