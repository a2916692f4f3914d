#pragma once
// The application object of the programs and of the window tests: a failure that escapes
// a window's handler (a key, a click, a timer, a slot) is shown and the program goes on,
// instead of ending it and every other open window with what was typed there.
#include <QApplication>
#include <exception>

namespace quelvar {

class AplicacaoQuelvar : public QApplication {
public:
    AplicacaoQuelvar(int& argc, char** argv);
    bool notify(QObject* receptor, QEvent* evento) override;
};

// The message shown for a failure no handler caught: a database error as the windows
// show it, anything else as an unexpected error with its description. Never throws.
void MostraFalhaNaoTratada(std::exception_ptr falha);

}  // namespace quelvar
