#pragma once
// Wait window: borderless, centred, one bold line.
#include <QLabel>
#include <QWidget>
#include <functional>

namespace quelvar {

class frmAguarde : public QWidget {
    Q_OBJECT
public:
    frmAguarde();
    QLabel* Label1;
    // Shows the window without waiting and lets it paint.
    void mostrar(const QString& texto);
};

// What the wait window says while a program opens its database connection.
inline const QString kTextoConectando = QStringLiteral("Conectando ao Banco de Dados\nAguarde um Momento Por Favor...");

// The `aguarde` of the connection opens (AbreConexaoAguardando): `janela` says
// kTextoConectando while the open blocks and is hidden once it returned or failed.
std::function<void(bool)> AvisoConectando(frmAguarde& janela);

}  // namespace quelvar
