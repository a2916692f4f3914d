#pragma once
// The menu commands with logic of their own: query-cache status, activity-log export,
// client deletion, receivables communication, test start and the version box; and the
// start of the programs the menu launches.
#include "lancador.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

namespace quelvar {

// Starts a program of the program folder ("cnab/cnab.exe": folder, then file, with or
// without ".exe") with the one argument "/data:" + T_database, without waiting.
// A program that is missing or does not start is reported; false then.
bool IniciaProgramaMenu(const QString& arquivo, EstiloJanela estilo);

// "Cache": the server's Qcache status lines in a box titled "Cache".
void mnuCache_Click();

// "Gravar Log em arquivo": asks how many rows, writes the newest ones, deciphered, to
// "Log em <yyyy_dd_mm hh_mm_ss>.txt" in the user's folder. Returns the file written, or
// an empty text when none was.
QString mnuRecLog_Click();
// The typed number of rows: a whole number, nothing else (the empty answer of a
// cancelled box included).
std::optional<qint64> NumeroDeTransacoes(const QString& resposta);
// "Log em 2024_31_12 15_30_45.txt": the day stands before the month.
QString NomeArquivoLog(const QDateTime& agora);
// The workstation's default date-and-time text: "31/12/2024 15:30:45", or the date
// alone at midnight.
QString TextoDataHoraPadrao(const QDateTime& t);

// "Excluir Cliente": with no open title and two Yes answers, closes the current client
// (fechaCliente) and deletes its rows from clientes, cli_dados, cli_dados_socios and
// cli_dados_fiador in one transaction, in which the open titles are counted again with
// the client locked (a title saved meanwhile elsewhere: said so, nothing deleted). True
// when it deleted.
bool mnuexcluiCli_Click(const std::function<void()>& fechaCliente);
// True when the client has titles not yet settled: "Excluir Cliente" does nothing then.
// Throws db::Erro.
bool ClienteTemTitulosAbertos(qint64 cli_id);

// "Comunicação Recebiveis": the updater in both modes; in fund mode a notice and then
// Transfer, otherwise the "Pequeno engano" notice.
void mnuComunicReceb_Click();

// "Teste": the daemon, then the updater.
void mnuTeste_Click();

// "Versão": "Versão: 001.002.345" in a box without icon, under the program's title.
QString TextoVersao(int maior, int menor, int revisao);
void mnuVersao_Click();

// Registers the six commands as menu targets (client deletion closes the client
// through the "FechaCliente" target).
void RegistraComandosNavegacao();

}  // namespace quelvar
