-- Fixed rows of the company database at the schema version of db/schema.sql.
-- Load after db/schema.sql into the same (empty) database. Ids are explicit:
-- the programs refer to many of these rows by number.
--
-- configs_empresa and configs_taxas get no row here: the settings window
-- creates row 1 of each on first use and then asks for the base rates.
-- The schema version lives in configs_empresa.bd_versao, whose default the
-- created row takes.

SET NAMES utf8mb4;

-- Account 1 is the general cash. It is never created by the programs.
INSERT INTO contas (conta_id, nome, banco, banco_numero, ag, cc, cnab, banco_cc,
                    data_criacao, desabilitada, seq)
VALUES (1, 'Caixa Geral', NULL, NULL, NULL, NULL, 0, 0, NULL, 0, 0);

-- History categories. The cash book's "expenses only" filter leaves out the
-- category named OPERACIONAL, and every expense figure leaves out id 1, so
-- category 1 must be OPERACIONAL. Categories 2-6 are the five sections of the
-- monthly management statement, in order. Names: upper case, 6+ characters.
INSERT INTO historico_cat (historico_cat_id, categoria) VALUES
(1, 'OPERACIONAL'),
(2, 'DESPESAS COM PESSOAL'),
(3, 'DESPESAS TRIBUTÁRIAS'),
(4, 'DESPESAS ADMINISTRATIVAS'),
(5, 'DESPESAS FINANCEIRAS'),
(6, 'OUTRAS DESPESAS');

-- History codes 1-116 as delivered to a new firm. The codes the programs use by
-- number carry their meaning; the lines of the monthly management statement
-- are named after their line; the rest are free codes the firm may rename.
-- Delivered codes end at 116: the upgrade rows below must keep their numbers.
INSERT INTO historico (historico_id, historico_cat_id, c_d, historico, irremovivel, ruhist) VALUES
(1, 1, 0, 'LÍQUIDO DE OPERAÇÃO', 1, NULL),
(2, 1, 0, 'HISTÓRICO 2', 0, NULL),
(3, 1, 0, 'HISTÓRICO 3', 0, NULL),
(4, 1, 0, 'HISTÓRICO 4', 0, NULL),
(5, 1, 1, 'TARIFAS DE SERVIÇOS', 1, NULL),
(6, 1, 0, 'HISTÓRICO 6', 0, NULL),
(7, 1, 0, 'HISTÓRICO 7', 0, NULL),
(8, 1, 0, 'HISTÓRICO 8', 0, NULL),
(9, 1, 0, 'HISTÓRICO 9', 0, NULL),
(10, 1, 0, 'HISTÓRICO 10', 0, NULL),
(11, 1, 0, 'HISTÓRICO 11', 0, NULL),
(12, 1, 0, 'HISTÓRICO 12', 0, NULL),
(13, 1, 1, 'JUROS DE MORA', 1, NULL),
(14, 1, 0, 'EXCESSO DE SUBSTITUIÇÃO', 1, NULL),
(15, 1, 0, 'ACERTO DE OPERAÇÃO', 1, NULL),
(16, 1, 0, 'HISTÓRICO 16', 0, NULL),
(17, 1, 0, 'DESCONTO', 1, NULL),
(18, 1, 0, 'HISTÓRICO 18', 0, NULL),
(19, 1, 0, 'HISTÓRICO 19', 0, NULL),
(20, 1, 0, 'CHEQUE', 1, NULL),
(21, 1, 0, 'DOC', 1, NULL),
(22, 1, 0, 'TED', 1, NULL),
(23, 1, 0, 'HISTÓRICO 23', 0, NULL),
(24, 1, 0, 'TRANSFERÊNCIA', 1, NULL),
(25, 1, 1, 'BAIXA DE TÍTULOS', 1, NULL),
(26, 1, 0, 'HISTÓRICO 26', 0, NULL),
(27, 1, 0, 'PAGAMENTO ONLINE', 1, NULL),
(28, 1, 0, 'ESTORNO', 1, NULL),
(29, 1, 0, 'HISTÓRICO 29', 0, NULL),
(30, 1, 0, 'HISTÓRICO 30', 0, NULL),
(31, 2, 0, 'DESPESA 2.1.1', 0, NULL),
(32, 2, 0, 'DESPESA 2.1.2', 0, NULL),
(33, 2, 0, 'DESPESA 2.1.3', 0, NULL),
(34, 2, 0, 'DESPESA 2.1.4', 0, NULL),
(35, 2, 0, 'DESPESA 2.1.5', 0, NULL),
(36, 2, 0, 'DESPESA 2.1.6', 0, NULL),
(37, 2, 0, 'DESPESA 2.1.7', 0, NULL),
(38, 2, 0, 'DESPESA 2.1.8', 0, NULL),
(39, 2, 0, 'DESPESA 2.1.10', 0, NULL),
(40, 2, 0, 'DESPESA 2.1.11', 0, NULL),
(41, 2, 0, 'DESPESA 2.1.12', 0, NULL),
(42, 2, 0, 'HISTÓRICO 42', 0, NULL),
(43, 2, 0, 'HISTÓRICO 43', 0, NULL),
(44, 2, 0, 'HISTÓRICO 44', 0, NULL),
(45, 2, 0, 'HISTÓRICO 45', 0, NULL),
(46, 2, 0, 'HISTÓRICO 46', 0, NULL),
(47, 2, 0, 'HISTÓRICO 47', 0, NULL),
(48, 2, 0, 'HISTÓRICO 48', 0, NULL),
(49, 3, 0, 'DESPESA 2.2.1', 0, NULL),
(50, 3, 0, 'DESPESA 2.2.2', 0, NULL),
(51, 3, 0, 'DESPESA 2.2.3', 0, NULL),
(52, 3, 0, 'DESPESA 2.2.4', 0, NULL),
(53, 3, 0, 'DESPESA 2.2.5', 0, NULL),
(54, 3, 0, 'HISTÓRICO 54', 0, NULL),
(55, 3, 0, 'HISTÓRICO 55', 0, NULL),
(56, 3, 0, 'HISTÓRICO 56', 0, NULL),
(57, 3, 0, 'HISTÓRICO 57', 0, NULL),
(58, 3, 0, 'HISTÓRICO 58', 0, NULL),
(59, 4, 0, 'DESPESA 2.3.1', 0, NULL),
(60, 4, 0, 'DESPESA 2.3.2', 0, NULL),
(61, 4, 0, 'DESPESA 2.3.3', 0, NULL),
(62, 4, 0, 'DESPESA 2.3.4', 0, NULL),
(63, 4, 0, 'DESPESA 2.3.5', 0, NULL),
(64, 4, 0, 'DESPESA 2.3.6', 0, NULL),
(65, 4, 0, 'DESPESA 2.3.7', 0, NULL),
(66, 4, 0, 'DESPESA 2.3.8', 0, NULL),
(67, 4, 0, 'DESPESA 2.3.9', 0, NULL),
(68, 4, 0, 'DESPESA 2.3.10', 0, NULL),
(69, 4, 0, 'HISTÓRICO 69', 0, NULL),
(70, 4, 0, 'DESPESA 2.3.12', 0, NULL),
(71, 4, 0, 'DESPESA 2.3.13', 0, NULL),
(72, 4, 0, 'DESPESA 2.3.14', 0, NULL),
(73, 4, 0, 'DESPESA 2.3.15', 0, NULL),
(74, 4, 0, 'DESPESA 2.3.16', 0, NULL),
(75, 4, 0, 'DESPESA 2.3.17', 0, NULL),
(76, 4, 0, 'DESPESA 2.3.18', 0, NULL),
(77, 4, 0, 'DESPESA 2.3.19', 0, NULL),
(78, 4, 0, 'DESPESA 2.3.20', 0, NULL),
(79, 4, 0, 'HISTÓRICO 79', 0, NULL),
(80, 4, 0, 'DESPESA 2.3.21', 0, NULL),
(81, 4, 0, 'DESPESA 2.3.22', 0, NULL),
(82, 4, 0, 'HISTÓRICO 82', 0, NULL),
(83, 4, 0, 'HISTÓRICO 83', 0, NULL),
(84, 4, 0, 'HISTÓRICO 84', 0, NULL),
(85, 4, 0, 'HISTÓRICO 85', 0, NULL),
(86, 4, 0, 'HISTÓRICO 86', 0, NULL),
(87, 4, 0, 'HISTÓRICO 87', 0, NULL),
(88, 5, 0, 'DESPESA 2.4.1', 0, NULL),
(89, 5, 0, 'DESPESA 2.4.2', 0, NULL),
(90, 5, 0, 'DESPESA 2.4.3', 0, NULL),
(91, 5, 0, 'DESPESA 2.4.4', 0, NULL),
(92, 5, 0, 'HISTÓRICO 92', 0, NULL),
(93, 5, 0, 'HISTÓRICO 93', 0, NULL),
(94, 5, 0, 'HISTÓRICO 94', 0, NULL),
(95, 5, 0, 'HISTÓRICO 95', 0, NULL),
(96, 5, 0, 'HISTÓRICO 96', 0, NULL),
(97, 5, 0, 'HISTÓRICO 97', 0, NULL),
(98, 6, 0, 'DESPESA 2.5.1', 0, NULL),
(99, 6, 0, 'DESPESA 2.5.2', 0, NULL),
(100, 6, 0, 'DESPESA 2.5.3', 0, NULL),
(101, 6, 0, 'DESPESA 2.5.4', 0, NULL),
(102, 6, 0, 'DESPESA 2.5.5', 0, NULL),
(103, 6, 0, 'DESPESA 2.5.6', 0, NULL),
(104, 6, 0, 'DESPESA 2.5.8', 0, NULL),
(105, 6, 0, 'DESPESA 2.5.9', 0, NULL),
(106, 6, 0, 'DESPESA 2.5.10', 0, NULL),
(107, 6, 0, 'HISTÓRICO 107', 0, NULL),
(108, 6, 0, 'HISTÓRICO 108', 0, NULL),
(109, 6, 0, 'HISTÓRICO 109', 0, NULL),
(110, 6, 0, 'HISTÓRICO 110', 0, NULL),
(111, 6, 0, 'HISTÓRICO 111', 0, NULL),
(112, 6, 0, 'HISTÓRICO 112', 0, NULL),
(113, 6, 0, 'HISTÓRICO 113', 0, NULL),
(114, 6, 0, 'HISTÓRICO 114', 0, NULL),
(115, 6, 0, 'HISTÓRICO 115', 0, NULL),
(116, 6, 0, 'HISTÓRICO 116', 0, NULL);

-- Rows the upgrade steps add (117-127), texts exactly as those steps write
-- them. 117/118 are the partner-loan codes and 127 the distribution code.
INSERT INTO historico (historico_id, historico_cat_id, c_d, historico, irremovivel, ruhist) VALUES
(117, 1, 0, 'EMPRESTIMOS DE SÓCIOS', 0, NULL),
(118, 1, 0, 'DEVOLUÇÃO DE EMPRESTIMOS DE SÓCIOS', 0, NULL),
(119, 1, 0, 'INTERZIZUZEDAV', 0, NULL),
(120, 1, 0, 'DEVOLUÇÃO INTERZIZUZEDAV', 0, NULL),
(121, 4, 0, 'LUZ', 0, NULL),
(122, 2, 0, 'REEMBOLSOS', 0, NULL),
(123, 3, 0, 'REEMBOLSOS', 0, NULL),
(124, 4, 0, 'REEMBOLSOS', 0, NULL),
(125, 5, 0, 'REEMBOLSOS', 0, NULL),
(126, 6, 0, 'REEMBOLSOS', 0, NULL),
(127, 1, 0, 'DISTRIBUIÇÃO', 0, NULL);

-- Settlement kinds. No row for 0 (open, or settlement reversed): the title
-- lists show "Não Baixado" for a code without a row.
INSERT INTO tipo_baixa (tipo_baixa_id, tipo) VALUES
(1, 'BAIXA MANUAL'),
(2, 'BAIXA MANUAL (ÚNICO)'),
(3, 'RECOMPRA'),
(4, 'SUBSTITUIÇÃO'),
(5, 'RETORNO CNAB'),
(7, 'BAIXA DE PROTESTADO'),
(8, 'BAIXA DE PRORROGADO'),
(9, 'BAIXA VENCIDO');

-- The 2007 national holidays the upgrade adds. A holiday row with a country
-- is also what tells the holiday upgrade it has already run.
INSERT INTO feriados (feriados_id, data_2, descricao, pais) VALUES
(1, '2007-04-06', '[AUTO] Paixao', 'br'),
(2, '2007-04-21', '[AUTO] Tiradentes', 'br'),
(3, '2007-05-01', '[AUTO] Dia do Trabal', 'br'),
(4, '2007-06-07', '[AUTO] Corpus Christ', 'br'),
(5, '2007-09-07', '[AUTO] Independencia', 'br'),
(6, '2007-10-12', '[AUTO] N Sra Apareci', 'br'),
(7, '2007-11-02', '[AUTO] Finados', 'br'),
(8, '2007-11-15', '[AUTO] Procl Republ', 'br'),
(9, '2007-12-25', '[AUTO] Natal', 'br');
