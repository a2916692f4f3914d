#pragma once
// Starting other programs: an argument vector, never a shell. Programs are looked up
// in the program folder, with or without ".exe".
#include <QString>
#include <QStringList>

namespace quelvar {

enum class EstiloJanela { Normal, Minimizada, NormalSemFoco, MinimizadaSemFoco };

class Lancador {
public:
    virtual ~Lancador() = default;
    // Starts `programa` (a path) with its arguments and extra environment entries
    // ("NAME=value"). Returns the process id, or 0 when it could not start.
    virtual qint64 iniciar(const QString& programa, const QStringList& argumentos, EstiloJanela estilo,
                           const QStringList& ambienteExtra = {}) = 0;
    // Waits for a started process; its exit status, or -1 when it cannot be waited for.
    virtual int esperar(qint64 pid) = 0;
};

Lancador& lancador();
void instalarLancador(Lancador* l);  // not owned; nullptr restores the real one

// Path of a program of the program folder: the name as given, or without its ".exe",
// or with one; empty when none exists.
QString ProgramaNaPasta(const QString& pasta, const QString& nome);

// Looks the name up on PATH (tools that come with the system, such as mysqldump).
QString ProgramaNoPath(const QString& nome);

}  // namespace quelvar
