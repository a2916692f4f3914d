#pragma once
// The late-interest and extension questions, asked in frmMoraBox.
#include <QString>

namespace quelvar {

// "S", "N", "C", or an empty text when the box was closed without an answer.
QString PerguntaMora(const QString& pergunta);
// "N", "C" or an empty text; the box is shown without its "Sim" button.
QString PerguntaProrrogacao(const QString& pergunta);

}  // namespace quelvar
