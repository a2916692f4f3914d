#pragma once
// Keyboard walks shared by the window tests that take an operation through its windows:
// a worksheet row and a trade bill in title entry, typed as a clerk types them.
#include "frm_tit_digitacao.h"
#include "frm_tit_planilhamento.h"
#include "prompter_roteiro.h"

#include <QApplication>
#include <QDate>
#include <QTest>
#include <gtest/gtest.h>

namespace quelvar::teste {

// One title as the worksheet is given it, and how title entry completes it.
struct TituloFluxo {
    QDate venc;
    const char* valor;      // as typed into the worksheet's txvalor
    const char* documento;  // CPF or CNPJ digits
    const char* docto;      // document number typed in title entry
    const char* sacado;     // typed only for a drawee not on file
};

inline QWidget* focoAtual() { return QApplication::focusWidget(); }
inline QString ddmmaaaa(const QDate& d) { return d.toString(QStringLiteral("ddMMyyyy")); }

// A Tab whose release reaches the control the press moved to, as a keyboard's does.
inline void teclaTab() {
    QTest::keyPress(focoAtual(), Qt::Key_Tab);
    if (QWidget* f = focoAtual()) QTest::keyRelease(f, Qt::Key_Tab);
}

// Due date, value and document, each closed by Enter; with "Modo CNPJ" on, the document
// turns to the drawee's risk and Esc comes back to the next due date.
inline void digitaNaPlanilha(frm_tit_planilhamento& f, const TituloFluxo& t) {
    QTest::keyClicks(f.txVencto, ddmmaaaa(t.venc));
    QTest::keyClick(f.txVencto, Qt::Key_Return);
    QTest::keyClicks(f.txvalor, QLatin1String(t.valor));
    QTest::keyClick(f.txvalor, Qt::Key_Return);
    QTest::keyClicks(f.txCNPJ, QLatin1String(t.documento));
    QTest::keyClick(f.txCNPJ, Qt::Key_Return);
    ASSERT_EQ(f.SSTab1->currentIndex(), 1);
    QTest::keyClick(focoAtual() ? focoAtual() : &f, Qt::Key_Escape);
    ASSERT_EQ(f.SSTab1->currentIndex(), 0);
    ASSERT_EQ(focoAtual(), f.txVencto);
}

// One trade bill by the keyboard, from its order number to the Tab out of "Observação"
// that saves it; the two questions on the priced value and due date answered Yes.
inline void digitaTitulo(frm_tit_digitacao& w, PrompterRoteiro& prompter, int ordem, const TituloFluxo& t,
                         const QDate& emissao) {
    w.txordem->setFocus();
    w.txordem->selectAll();
    QTest::keyClicks(w.txordem, QString::number(ordem));
    prompter.respostas.enqueue(Resposta::Yes);  // the priced value
    prompter.respostas.enqueue(Resposta::Yes);  // the priced due date
    teclaTab();
    ASSERT_EQ(focoAtual(), w.txdocto);
    QTest::keyClicks(w.txdocto, QLatin1String(t.docto));
    teclaTab();
    teclaTab();  // a trade bill skips the cheque fields
    ASSERT_EQ(focoAtual(), w.txmora);
    teclaTab();
    teclaTab();
    teclaTab();
    ASSERT_EQ(focoAtual(), w.txcnpj_cpf);
    teclaTab();  // the drawee looked up
    if (t.sacado) {
        ASSERT_EQ(focoAtual(), w.txsacado);
        QTest::keyClicks(w.txsacado, QLatin1String(t.sacado));
        teclaTab();
        QTest::keyClicks(w.txTelefone, "(11) 5555-0000");
        teclaTab();
        QTest::keyClicks(w.txnome_pessoa, "pedro");
    } else {
        ASSERT_EQ(focoAtual(), w.txTelefone);
        teclaTab();
    }
    teclaTab();
    ASSERT_EQ(focoAtual(), w.txemissao);
    QTest::keyClicks(w.txemissao, ddmmaaaa(emissao));
    teclaTab();
    // On through the postal code, the address and the checklist to "Observação" (a full
    // postal code passes itself over).
    for (int i = 0; i < 16 && focoAtual() != w.txobservacao; ++i) teclaTab();
    ASSERT_EQ(focoAtual(), w.txobservacao);
    teclaTab();
}

}  // namespace quelvar::teste
