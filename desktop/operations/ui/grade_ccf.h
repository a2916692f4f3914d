#pragma once
// The registry's answer as the windows show it: the grid vgCCF1 and the text tx_result.
class QPlainTextEdit;
class QTableWidget;

namespace quelvar {

struct ResultadoCCF;

// The registry's columns in `grade` (keys "1".."7"), with the fonts and behaviour of the
// registry grids.
void PreparaGradeCCF(QTableWidget* grade);
// The answer's rows after the grid's (cleared or not by the caller), each column then
// fitted to its contents and 15 pixels wider; the text into `texto`.
void MostraResultadoCCF(QTableWidget* grade, QPlainTextEdit* texto, const ResultadoCCF& r);
// A fixed-pitch box for the information text.
void PreparaTextoCCF(QPlainTextEdit* texto);

}  // namespace quelvar
