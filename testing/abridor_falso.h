#pragma once
// A report opener that shows and prints nothing and records every request.
#include "relatorios.h"

#include <QList>
#include <functional>

namespace quelvar::teste {

struct RelatorioAberto {
    QString caminho;
    bool usaNavegador;
};

class AbridorFalso : public AbridorRelatorios {
public:
    AbridorFalso() { instalarAbridorRelatorios(this); }
    ~AbridorFalso() override { instalarAbridorRelatorios(nullptr); }

    // What the next requests report back.
    ResultadoAbridor resultadoAbrir = ResultadoAbridor::Ok;
    ResultadoAbridor resultadoImprimir = ResultadoAbridor::Ok;

    QList<RelatorioAberto> abertos;
    QStringList impressos;
    // Names of the windows printed as images; aoImprimirJanela sees each window then.
    QStringList janelasImpressas;
    std::function<void(QWidget*)> aoImprimirJanela;

    ResultadoAbridor abrir(const QString& caminho, bool usaNavegador) override {
        abertos.append({caminho, usaNavegador});
        return resultadoAbrir;
    }
    ResultadoAbridor imprimir(const QString& arquivo) override {
        impressos.append(arquivo);
        return resultadoImprimir;
    }
    ResultadoAbridor imprimirJanela(QWidget* janela, const QString& nome) override {
        janelasImpressas.append(nome);
        if (aoImprimirJanela) aoImprimirJanela(janela);
        return resultadoImprimir;
    }
};

}  // namespace quelvar::teste
