/*
 * Builds a fixed-size prompt from child widgets at absolute positions and ties its two buttons to
 * their actions. Accepting hands over to AceitaAtualizacao, and refusing closes the window. Since
 * a close also destroys the object, it has to be created with new, and a pointer kept to it is
 * invalid afterwards.
 */
#include "frmAtualiza.h"

#include "atualiza.h"

#include <QGuiApplication>
#include <QScreen>

namespace quelvar {
namespace {
// At 96 dpi a pixel is 15 twips, and the division drops any remainder: 6030 gives 402 and 3270
// gives 218.
constexpr int twips(int t) { return t / 15; }

QFont arialNegrito(double pontos) {
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(pontos);
    f.setBold(true);
    return f;
}
}  // namespace

frmAtualiza::frmAtualiza() {
    setWindowTitle(QStringLiteral("Atualização"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(twips(6030), twips(3270));

    imgBanner = new QLabel(QStringLiteral("Quelvar"), this);
    imgBanner->setObjectName(QStringLiteral("imgBanner"));
    imgBanner->setGeometry(0, 0, twips(6000), twips(1125));
    imgBanner->setAlignment(Qt::AlignCenter);
    imgBanner->setFont(arialNegrito(20));
    imgBanner->setStyleSheet(QStringLiteral("background: #1f3b73; color: white;"));

    Line1 = new QFrame(this);
    Line1->setObjectName(QStringLiteral("Line1"));
    Line1->setFrameShape(QFrame::HLine);
    Line1->setFrameShadow(QFrame::Sunken);
    Line1->setGeometry(0, twips(1200), twips(6030), 2);

    Label1 = new QLabel(QStringLiteral("Seu Quelvar precisa ser atualizado, posso fazer este procedimento agora?"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(arialNegrito(12));
    Label1->setWordWrap(true);
    Label1->setGeometry(twips(120), twips(1320), twips(5790), twips(960));

    Command2 = new QPushButton(QStringLiteral("&Não"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->setFont(arialNegrito(9.75));
    Command2->setGeometry(twips(360), twips(2400), twips(1935), twips(735));
    // Push buttons in a dialog take over Enter when focused; with this off, Enter still means
    // cmdUpdate.
    Command2->setAutoDefault(false);

    cmdUpdate = new QPushButton(QStringLiteral("&Sim (recomendado)"), this);
    cmdUpdate->setObjectName(QStringLiteral("cmdUpdate"));
    cmdUpdate->setFont(arialNegrito(9.75));
    cmdUpdate->setGeometry(twips(3735), twips(2400), twips(1935), twips(735));
    cmdUpdate->setDefault(true);

    connect(cmdUpdate, &QPushButton::clicked, this, &frmAtualiza::cmdUpdate_Click);
    connect(Command2, &QPushButton::clicked, this, &frmAtualiza::Command2_Click);

    // The fixed size is already set, so rect() gives the final centre before the first show.
    if (const QScreen* tela = QGuiApplication::primaryScreen())
        move(tela->availableGeometry().center() - rect().center());
}

void frmAtualiza::Mostra() {
    show();
    // Showing a window that is already visible does not bring it forward, hence the raise and the
    // activation.
    raise();
    activateWindow();
}

void frmAtualiza::cmdUpdate_Click() { AceitaAtualizacao(); }

// Closing deletes the window (later, outside this click), which unloads it.
void frmAtualiza::Command2_Click() { close(); }

}  // namespace quelvar
