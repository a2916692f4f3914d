-- Company database, current schema version (4).
--
-- Load into an empty database: mariadb NAME < db/schema.sql, then db/seed.sql.
-- Every upgrade step's change is already in, so a new installation passes all
-- eight upgrade probes on its first start.
--
-- House rules for this file:
--  * no foreign keys: the programs delete parents and keep children, and write
--    0 for "none" (conta_id, credito_id, digitacao_id);
--  * table names in lower case; the server runs with lower_case_table_names=1
--    because a few statements spell them with capitals;
--  * the collation must stay case-insensitive and PAD SPACE: cheque numbers are
--    stored with a trailing blank and matched without it;
--  * a stored CPF/CNPJ is "1" followed by 11 or 14 digits and must be an exact
--    integer (readers tell one from the other by the length of its text);
--  * money and rates written with four decimals use DECIMAL(15,4); the DOUBLE(m,d)
--    columns keep the types the upgrade steps give them.

SET NAMES utf8mb4;

-- Client adjustments ledger: a client's balance is SUM(valor) over its rows.
CREATE TABLE acertos (
  acertos_id    INT UNSIGNED NOT NULL AUTO_INCREMENT,
  cli_id        INT UNSIGNED NOT NULL,
  historico_id  INT UNSIGNED NOT NULL,
  valor         DECIMAL(15,4) NOT NULL DEFAULT 0,
  data_lanc     DATE NULL,
  data_comp     DATETIME NULL,
  operacao_id   INT UNSIGNED NULL DEFAULT NULL,
  observacoes   TEXT NULL,
  PRIMARY KEY (acertos_id),
  KEY idx_acertos_cli (cli_id),
  KEY idx_acertos_data (data_lanc),
  KEY idx_acertos_operacao (operacao_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Postal-code base (districts); filled from outside, read only.
CREATE TABLE bairros (
  codbairro      INT UNSIGNED NOT NULL,
  bairro         VARCHAR(72) NULL,
  codlocalidade  INT UNSIGNED NULL,
  PRIMARY KEY (codbairro),
  KEY idx_bairros_localidade (codlocalidade)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Cash-book lines: one signed movement of one account for one posting.
-- Account balances are SUM(valor); account 1 is the general cash.
CREATE TABLE caixa_nova (
  caixa_id       INT UNSIGNED NOT NULL AUTO_INCREMENT,
  entrada_id     INT UNSIGNED NOT NULL,
  credito_id     INT UNSIGNED NULL DEFAULT NULL,
  operacao_id    INT UNSIGNED NULL DEFAULT NULL,
  digitacao_id   INT UNSIGNED NULL DEFAULT NULL,
  valor          DECIMAL(15,4) NOT NULL DEFAULT 0,
  data_computer  DATETIME NULL,
  conta_id       INT UNSIGNED NOT NULL,
  observacoes    VARCHAR(255) NULL,
  data_lanc      DATE NOT NULL,
  estornado      TINYINT NOT NULL DEFAULT 0,
  -- The line this one reverses; itself for a reversal that names no single line
  -- (of lines older than configs_empresa.caixa_marco_id); NULL when no reversal.
  estorna_caixa_id INT UNSIGNED NULL DEFAULT NULL,
  PRIMARY KEY (caixa_id),
  UNIQUE KEY uk_caixa_estorna (estorna_caixa_id),
  KEY idx_caixa_entrada (entrada_id),
  KEY idx_caixa_conta_data (conta_id, data_lanc, valor),
  -- A period's lines summed by account and history without reading the rows.
  KEY idx_caixa_data (data_lanc, conta_id, entrada_id, valor),
  KEY idx_caixa_credito (credito_id),
  KEY idx_caixa_operacao (operacao_id),
  -- A title's own lines, read by its reversal.
  KEY idx_caixa_digitacao (digitacao_id),
  -- The few lines the older cash book reversed, or left in doubt, by date.
  KEY idx_caixa_estornado (estornado, data_lanc),
  -- The same of one account.
  KEY idx_caixa_estornado_conta (estornado, conta_id, data_lanc)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Verification checklist of a title. Unique per title: the title lists
-- LEFT JOIN it and would show a title twice otherwise.
CREATE TABLE checagem (
  checagem_id           INT UNSIGNED NOT NULL AUTO_INCREMENT,
  digitacao_id          INT UNSIGNED NOT NULL,
  telefone_pessoa       VARCHAR(20) NULL,
  cnpj_cpf              VARCHAR(20) NULL,   -- as typed, not the stored-number form
  nome_pessoa           VARCHAR(50) NULL,
  historico_banco       VARCHAR(50) NULL,
  nota_fiscal_original  TINYINT NULL DEFAULT 0,
  nota_fiscal_xerox     TINYINT NULL DEFAULT 0,
  canhoto_original      TINYINT NULL DEFAULT 0,
  porte_documento       TINYINT NULL DEFAULT 0,
  restritivo            TINYINT NULL DEFAULT 0,
  notificacao           TINYINT NULL DEFAULT 0,
  PRIMARY KEY (checagem_id),
  UNIQUE KEY uq_checagem_digitacao (digitacao_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Further data of a client, exactly one row per client (titles and reports
-- INNER JOIN it, so a missing row hides the client's titles).
CREATE TABLE cli_dados (
  cli_id               INT UNSIGNED NOT NULL,
  data_cadastro        DATETIME NULL,
  fantasia             VARCHAR(30) NULL,
  ie_rg                VARCHAR(30) DEFAULT NULL,
  cep                  INT UNSIGNED NULL,
  endereco             VARCHAR(255) NULL,
  bairro               VARCHAR(255) NULL,
  complemento          VARCHAR(255) NULL,
  cidade               VARCHAR(255) NULL,
  uf                   VARCHAR(2) NULL,
  fone                 VARCHAR(20) NULL,
  celular              VARCHAR(20) NULL,
  fax                  VARCHAR(20) NULL,
  email                VARCHAR(25) NULL,
  rep_id               INT UNSIGNED NULL DEFAULT 0,
  contato              VARCHAR(255) NULL,
  observacoes          TEXT NULL,
  contrato_data_2      DATE NULL,
  contrato_data_fundo  DATE NULL,
  -- the client is created without these two, and the record window stops on NULL
  lista_negra          TINYINT NOT NULL DEFAULT 0,
  excluido             TINYINT NOT NULL DEFAULT 0,
  fundac_dt            DATE NULL,
  fundac_reg           VARCHAR(255) NULL,
  ult_alt_dt           DATE NULL,
  ult_alt_reg          VARCHAR(255) NULL,
  cs_ini               DECIMAL(15,4) NULL,
  cs_atual             DECIMAL(15,4) NULL,
  me_epp               TINYINT NULL,
  constituicao         VARCHAR(255) NULL,
  ramo_atividade       VARCHAR(255) NULL,
  fornec1              VARCHAR(255) NULL,
  fornec2              VARCHAR(255) NULL,
  fornec3              VARCHAR(255) NULL,
  fornec1_fone         VARCHAR(255) NULL,
  fornec2_fone         VARCHAR(255) NULL,
  fornec3_fone         VARCHAR(255) NULL,
  fornec1_contato      VARCHAR(255) NULL,
  fornec2_contato      VARCHAR(255) NULL,
  fornec3_contato      VARCHAR(255) NULL,
  vendas               DECIMAL(15,4) NULL,
  vendas_a_vista       INT NULL,
  vendas_a_prazo       INT NULL,
  vendas_prazo         INT NULL,
  part1                VARCHAR(255) NULL,
  part2                VARCHAR(255) NULL,
  part3                VARCHAR(255) NULL,
  part1_cnpj           BIGINT UNSIGNED DEFAULT NULL,
  part2_cnpj           BIGINT UNSIGNED DEFAULT NULL,
  part3_cnpj           BIGINT UNSIGNED DEFAULT NULL,
  part1_part           DECIMAL(9,4) NULL,
  part2_part           DECIMAL(9,4) NULL,
  part3_part           DECIMAL(9,4) NULL,
  declarado            VARCHAR(255) NULL,
  declarado_rg         VARCHAR(255) NULL,
  conferido            VARCHAR(255) NULL,
  conferido_rg         VARCHAR(255) NULL,
  declarado_data       DATE NULL,
  imoveis              DECIMAL(15,4) NULL,
  veiculos             DECIMAL(15,4) NULL,
  estoque              DECIMAL(15,4) NULL,
  alugueis             DECIMAL(15,4) NULL,
  seguros              DECIMAL(15,4) NULL,
  salarios             DECIMAL(15,4) NULL,
  outros               DECIMAL(15,4) NULL,
  limite_legal         DECIMAL(15,4) NULL,
  limite_operac        DECIMAL(15,4) NULL,
  limite_titulo        DECIMAL(15,4) NULL,
  restricoes           TEXT NULL,
  docs_cont_social     TINYINT NULL,
  docs_alterac         TINYINT NULL,
  docs_cnpj            TINYINT NULL,
  PRIMARY KEY (cli_id),
  KEY idx_cli_dados_rep (rep_id),
  KEY idx_cli_dados_lista_negra (lista_negra)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- The client's guarantor, one row per client. Spelled `conjugue` here and
-- `conjuge` in cli_dados_socios: both spellings are what the programs write.
CREATE TABLE cli_dados_fiador (
  cli_id        INT UNSIGNED NOT NULL,
  nome          VARCHAR(255) NULL,
  cpf           BIGINT UNSIGNED NULL,
  rg            VARCHAR(255) NULL,
  oe            VARCHAR(6) NULL,
  oe_data       DATE NULL,
  naturalidade  VARCHAR(255) NULL,
  sexo          VARCHAR(255) NULL,
  est_civil     VARCHAR(255) NULL,
  conjugue      VARCHAR(40) NULL,
  filiacao1     VARCHAR(40) NULL,
  filiacao2     VARCHAR(40) NULL,
  endereco      VARCHAR(40) NULL,
  cep           VARCHAR(8) NULL,   -- free text in this window, unlike the other CEPs
  bairro        VARCHAR(20) NULL,
  complemento   VARCHAR(20) NULL,
  cidade        VARCHAR(30) NULL,
  estado        VARCHAR(2) NULL,
  PRIMARY KEY (cli_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Partners of a client, one row per partner.
CREATE TABLE cli_dados_socios (
  cli_dados_socios_id  INT UNSIGNED NOT NULL AUTO_INCREMENT,
  cli_id               INT UNSIGNED NOT NULL,
  nome                 VARCHAR(255) NULL,
  cpf                  BIGINT UNSIGNED NULL,
  rg                   VARCHAR(255) NULL,
  oe                   VARCHAR(20) NULL,
  oe_data              DATE NULL,
  naturalidade         VARCHAR(255) NULL,
  uf                   VARCHAR(2) NULL,
  sexo                 VARCHAR(255) NULL,
  est_civil            VARCHAR(255) NULL,
  conjuge              VARCHAR(255) NULL,
  filiacao1            VARCHAR(255) NULL,
  filiacao2            VARCHAR(255) NULL,
  PRIMARY KEY (cli_dados_socios_id),
  KEY idx_socios_cli_nome (cli_id, nome)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Clients. cpf_cnpj is not unique: a name/document change can duplicate one.
CREATE TABLE clientes (
  cli_id    INT UNSIGNED NOT NULL AUTO_INCREMENT,
  nome      VARCHAR(255) NOT NULL DEFAULT '',
  cpf_cnpj  BIGINT UNSIGNED NOT NULL DEFAULT 0,
  PRIMARY KEY (cli_id),
  KEY idx_clientes_nome (nome),
  KEY idx_clientes_doc (cpf_cnpj)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- One row per applied bank-return occurrence; digitacao.cnab_id points here.
-- Not the fund central server's table of the same name.
CREATE TABLE cnab (
  cnab_id       INT UNSIGNED NOT NULL AUTO_INCREMENT,
  data_evento   DATETIME NULL,
  digitacao_id  INT UNSIGNED NULL,
  retorno       VARCHAR(255) NULL,
  retorno_data  DATETIME NULL,
  PRIMARY KEY (cnab_id),
  KEY idx_cnab_digitacao (digitacao_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- For each paid occurrence the older bank return applied (below the cash-book mark), the
-- totals its application posted, where every history the rows fit puts it there: found
-- once, read by key when the title is undone. ligacao: 0 the totals below; 1 one history
-- puts it in some totals, another elsewhere; 2 no totals could hold it. inteira: the
-- occurrences linked to those totals make them up whole. partes: 1 its share of the
-- late-interest total is proven, 2 of the discount total, 4 its part is not known (its
-- title's row no longer says what the return said, nor does its older undo); mora_parte
-- and desconto_parte that share, or where not proven the most the total holds of it; left
-- unlinked, the row's own parts as the link read them, NULL where not known. The totals'
-- keys are indexed.
CREATE TABLE cnab_ligacoes (
  cnab_id            INT UNSIGNED NOT NULL,
  digitacao_id       INT UNSIGNED NOT NULL DEFAULT 0,
  ligacao            TINYINT NOT NULL DEFAULT 0,
  conta_id           INT UNSIGNED NULL DEFAULT NULL,
  caixa_valor_id     INT UNSIGNED NULL DEFAULT NULL,
  caixa_mora_id      INT UNSIGNED NULL DEFAULT NULL,
  caixa_desconto_id  INT UNSIGNED NULL DEFAULT NULL,
  inteira            TINYINT NOT NULL DEFAULT 0,
  partes             TINYINT NOT NULL DEFAULT 0,
  mora_parte         DECIMAL(15,4) NULL DEFAULT NULL,
  desconto_parte     DECIMAL(15,4) NULL DEFAULT NULL,
  PRIMARY KEY (cnab_id),
  KEY idx_cnab_ligacoes_valor (caixa_valor_id),
  KEY idx_cnab_ligacoes_mora (caixa_mora_id),
  KEY idx_cnab_ligacoes_desconto (caixa_desconto_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- For a paid occurrence left unlinked (ligacao 1), each application's totals it could
-- belong to, by their value line: named in its question, and read by that line when an
-- undo weighs the other occurrences a file could hold.
CREATE TABLE cnab_arquivos (
  cnab_id            INT UNSIGNED NOT NULL,
  caixa_valor_id     INT UNSIGNED NOT NULL,
  conta_id           INT UNSIGNED NOT NULL,
  caixa_mora_id      INT UNSIGNED NULL DEFAULT NULL,
  caixa_desconto_id  INT UNSIGNED NULL DEFAULT NULL,
  PRIMARY KEY (cnab_id, caixa_valor_id),
  KEY idx_cnab_arquivos_valor (caixa_valor_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- What each undo of a title the older bank return settled gave back, line by line: the
-- reversing line, the older return total (value, late-interest or discount line) it drew
-- from, the title and the amount, unsigned. The draws on one total never exceed what it
-- posted: an undo locks the totals, reads what was drawn on them, and refuses the rest.
-- A draw the program chose (one in cnab_devolvidos_possiveis) stands where it is attributed
-- now, split among its totals where need be: an undo may move it to others it could be on.
CREATE TABLE cnab_devolvidos (
  caixa_estorno_id   INT UNSIGNED NOT NULL,
  caixa_total_id     INT UNSIGNED NOT NULL,
  digitacao_id       INT UNSIGNED NOT NULL,
  valor              DECIMAL(15,4) NOT NULL,
  PRIMARY KEY (caixa_estorno_id, caixa_total_id),
  KEY idx_cnab_devolvidos_total (caixa_total_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Per draw the program chose (a one-account Yes, an older reversal tied only by its
-- account, or whose row the older log lost), every total it could be on. A draw the link
-- or the user fixed has none here: it stays on its total.
CREATE TABLE cnab_devolvidos_possiveis (
  caixa_estorno_id   INT UNSIGNED NOT NULL,
  caixa_total_id     INT UNSIGNED NOT NULL,
  PRIMARY KEY (caixa_estorno_id, caixa_total_id),
  KEY idx_cnab_devolvidos_possiveis_total (caixa_total_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Per older return total a link or a question can draw on (every total cnab_ligacoes and
-- cnab_arquivos name, made at the upgrade), the sum of its draws in cnab_devolvidos: locked
-- by its key, a row that always exists, so that two undos never hold a gap between them.
CREATE TABLE cnab_totais_devolvidos (
  caixa_total_id     INT UNSIGNED NOT NULL,
  valor              DECIMAL(15,4) NOT NULL DEFAULT 0,
  PRIMARY KEY (caixa_total_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- The firm's own data, single row 1. The settings window creates the row on
-- first use (INSERT ... (empresa) VALUES (' ')); the table must therefore be
-- empty with its numbering at 1, so the created row gets key 1.
-- bd_versao is the schema version; its default makes the row created on a
-- database built from this file carry the version of this file, which is the
-- program's (kVersaoBanco in desktop/common/atualizacoes.h); the tests of the
-- settings' first load and of the demo data check they are equal.
CREATE TABLE configs_empresa (
  configs_empresa_id  INT UNSIGNED NOT NULL AUTO_INCREMENT,
  cnpj                VARCHAR(65) NULL,   -- "1" + the text as typed, punctuation kept
  empresa             VARCHAR(255) NULL,
  cep                 INT UNSIGNED NULL,
  endereco            VARCHAR(255) NULL,
  bairro              VARCHAR(255) NULL,
  cidade              VARCHAR(255) NULL,
  uf                  VARCHAR(2) NULL,
  rep_legal           VARCHAR(255) NULL,
  rep_cpf             BIGINT UNSIGNED NULL,
  rep_rg              VARCHAR(15) NULL,
  telefone            VARCHAR(255) NULL,
  fax                 VARCHAR(255) NULL,
  email               VARCHAR(255) NULL,
  id_zizuzedav        VARCHAR(50) NULL,
  bd_versao           BIGINT NULL DEFAULT 16,
  -- First caixa_nova line written knowing what it reverses and naming its document;
  -- lines below it are never undone line by line. 0 on a database created so.
  caixa_marco_id      BIGINT NOT NULL DEFAULT 0,
  PRIMARY KEY (configs_empresa_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Default rates and worksheet defaults, single row 1 (created by the settings
-- window when missing). Rates are percentages; the _ME/_MeRet flags are kept
-- as text because the window may store "Sim"/"Não" as well as 1/0.
CREATE TABLE configs_taxas (
  configs_taxas_id  INT UNSIGNED NOT NULL,
  pis            DOUBLE(13,5) NULL,
  cofins         DOUBLE(13,5) NULL,
  iss            DOUBLE(13,5) NULL,
  irpf           DOUBLE(13,5) NULL,
  csll           DOUBLE(13,5) NULL,
  iof_pj         DOUBLE(13,5) NULL,
  iof_pf         DOUBLE(13,5) NULL,
  cpmf           DOUBLE(13,5) NULL,
  adv            DOUBLE(13,5) NULL,
  pis_ret        DOUBLE(13,5) NULL,
  cofins_ret     DOUBLE(13,5) NULL,
  iss_ret        DOUBLE(13,5) NULL,
  irpf_ret       DOUBLE(13,5) NULL,
  csll_ret       DOUBLE(13,5) NULL,
  iof_pj_ret     DOUBLE(13,5) NULL,
  iof_pf_ret     DOUBLE(13,5) NULL,
  cpmf_ret       DOUBLE(13,5) NULL,
  adv_ret        DOUBLE(13,5) NULL,
  pis_maior      DOUBLE(13,5) NULL,
  cofins_maior   DOUBLE(13,5) NULL,
  iss_maior      DOUBLE(13,5) NULL,
  irpf_maior     DOUBLE(13,5) NULL,
  csll_maior     DOUBLE(13,5) NULL,
  iof_pj_maior   DOUBLE(13,5) NULL,
  iof_pf_maior   DOUBLE(13,5) NULL,
  cpmf_maior     DOUBLE(13,5) NULL,
  adv_maior      DOUBLE(13,5) NULL,
  pis_ME         VARCHAR(3) NULL,
  cofins_ME      VARCHAR(3) NULL,
  iss_ME         VARCHAR(3) NULL,
  irpf_ME        VARCHAR(3) NULL,
  csll_ME        VARCHAR(3) NULL,
  iof_pj_ME      VARCHAR(3) NULL,
  iof_pf_ME      VARCHAR(3) NULL,
  cpmf_ME        VARCHAR(3) NULL,
  adv_ME         VARCHAR(3) NULL,
  pis_MeRet      VARCHAR(3) NULL,
  cofins_MeRet   VARCHAR(3) NULL,
  iss_MeRet      VARCHAR(3) NULL,
  irpf_MeRet     VARCHAR(3) NULL,
  csll_MeRet     VARCHAR(3) NULL,
  iof_pj_MeRet   VARCHAR(3) NULL,
  iof_pf_MeRet   VARCHAR(3) NULL,
  cpmf_MeRet     VARCHAR(3) NULL,
  adv_MeRet      VARCHAR(3) NULL,
  fator          DOUBLE(13,5) NULL,   -- % a month
  mora           DOUBLE(13,5) NULL,   -- late interest, % a month
  float_padrao   INT NULL,            -- days
  tempo_adic     INT NULL,            -- additional float days
  multa          DOUBLE(13,5) NULL,
  PRIMARY KEY (configs_taxas_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Cash and bank accounts (also CNAB collection accounts). Account 1 is the
-- general cash and ships with the database; no account may have id 0.
CREATE TABLE contas (
  conta_id        INT UNSIGNED NOT NULL AUTO_INCREMENT,
  nome            VARCHAR(255) NULL,
  banco           VARCHAR(255) NULL,
  banco_numero    VARCHAR(10) NULL,
  ag              VARCHAR(20) NULL,
  cc              VARCHAR(20) NULL,
  cnab            TINYINT NOT NULL DEFAULT 0,
  banco_cc        TINYINT NOT NULL DEFAULT 0,
  convenio        VARCHAR(17) NULL,
  cnab_empresa    VARCHAR(30) NULL,
  cnab_cnpj       VARCHAR(14) NULL,   -- plain digits, no leading 1
  cnab_banco      VARCHAR(15) NULL,
  cnab_pasta_rem  VARCHAR(255) NULL,
  cnab_pasta_ret  VARCHAR(255) NULL,
  data_criacao    DATE NULL,
  desabilitada    TINYINT NOT NULL DEFAULT 0,
  seq             INT NULL DEFAULT 0,  -- last remittance number
  vis_vis         TINYINT(1) NULL,
  PRIMARY KEY (conta_id),
  KEY idx_contas_nome (nome),
  KEY idx_contas_cnab (cnab)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- One row per contract issued to a client.
CREATE TABLE contratos (
  contrato_id   INT UNSIGNED NOT NULL AUTO_INCREMENT,
  data_emissao  DATE NULL,
  cli_id        INT UNSIGNED NOT NULL,
  PRIMARY KEY (contrato_id),
  KEY idx_contratos_cli (cli_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Payments and cheques issued. Several texts are written with one trailing
-- blank, hence the odd widths.
CREATE TABLE creditos (
  credito_id    INT UNSIGNED NOT NULL AUTO_INCREMENT,
  historico_id  INT UNSIGNED NOT NULL,
  emitido_em    DATE NULL,
  data_de       DATE NULL,
  valor         DECIMAL(15,4) NOT NULL DEFAULT 0,
  conta_id      INT UNSIGNED NOT NULL,
  emitente      VARCHAR(256) NULL,
  favorecido    VARCHAR(256) NULL,
  numero_doc    VARCHAR(256) NULL,
  operacao_id   INT UNSIGNED NULL DEFAULT 0,
  verso         VARCHAR(61) NULL,
  observacao    VARCHAR(51) NULL,
  fav_banco_id  INT UNSIGNED NULL DEFAULT 0,
  fav_ag        VARCHAR(20) NULL,
  fav_cc        VARCHAR(20) NULL,
  PRIMARY KEY (credito_id),
  KEY idx_creditos_operacao (operacao_id),
  KEY idx_creditos_data (data_de),
  KEY idx_creditos_conta (conta_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Titles (receivables), one row per title. Every search requires excluido = 0.
-- `sequecial` and the mixed-case flag names are spelled as the programs use them.
CREATE TABLE digitacao (
  digitacao_id              INT UNSIGNED NOT NULL AUTO_INCREMENT,
  docto                     VARCHAR(255) NULL,
  sequecial                 INT NULL DEFAULT 0,
  esp                       TINYINT NOT NULL DEFAULT 0,  -- 1 cheque, 2 duplicata, 3 NF, 4 other
  banco                     VARCHAR(10) NULL,
  agencia                   VARCHAR(10) NULL,
  cmp                       VARCHAR(10) NULL,
  emissao                   DATE NULL,                   -- NULL for cheques
  valor                     DECIMAL(15,4) NOT NULL DEFAULT 0,
  vencimento                DATE NOT NULL,
  mora                      DOUBLE(13,5) NULL,           -- % a month
  desconto                  DECIMAL(15,4) NULL DEFAULT 0,
  custodia                  DECIMAL(15,4) NULL DEFAULT 0,
  cnc7                      VARCHAR(255) NULL,
  conta_id                  INT UNSIGNED NOT NULL DEFAULT 0,  -- 0 = in no account
  cnpj_cpf                  BIGINT UNSIGNED NOT NULL DEFAULT 0,
  data_digitacao            DATE NULL,
  operacao_id               INT UNSIGNED NOT NULL,
  cli_id                    INT UNSIGNED NOT NULL,
  baixado                   TINYINT NOT NULL DEFAULT 0,  -- 0 open, 1 settled, 5 by return file
  excluido                  TINYINT NOT NULL DEFAULT 0,
  CNAB_obs                  VARCHAR(255) NULL,
  observacao                TEXT NULL,
  multa                     DOUBLE(13,5) NULL,
  nosso_numero              VARCHAR(20) NULL,
  mora_valor                DECIMAL(15,4) NULL DEFAULT 0,
  data_tr                   DATE NULL DEFAULT NULL,      -- NULL = never moved to an account
  baixa                     DATE NULL DEFAULT NULL,
  tipo_baixa                INT NOT NULL DEFAULT 0,
  fechado                   TINYINT NOT NULL DEFAULT 0,
  baixa_vencido             TINYINT NOT NULL DEFAULT 0,
  recompra                  TINYINT NOT NULL DEFAULT 0,
  recompra_em_op            TINYINT NOT NULL DEFAULT 0,
  prorrogado                TINYINT NOT NULL DEFAULT 0,
  protesto                  TINYINT NOT NULL DEFAULT 0,
  devolvido                 TINYINT NOT NULL DEFAULT 0,
  estorno                   TINYINT NOT NULL DEFAULT 0,
  estorno_data              DATE NULL,
  substituido               TINYINT NOT NULL DEFAULT 0,
  substituto                TINYINT NOT NULL DEFAULT 0,
  substituido_parcialmente  TINYINT NOT NULL DEFAULT 0,
  substituicao_id           INT UNSIGNED NULL DEFAULT NULL,
  Notificado_cli            TINYINT NOT NULL DEFAULT 0,
  Notificado_sac            TINYINT NOT NULL DEFAULT 0,
  Verificado                TINYINT NOT NULL DEFAULT 0,
  baixa_id                  INT NULL DEFAULT 0,
  cnab_id                   INT UNSIGNED NULL DEFAULT NULL,
  PRIMARY KEY (digitacao_id),
  KEY idx_digitacao_operacao_docto (operacao_id, docto),
  -- The portfolio at a date reads every title of the operations up to it; these two let it
  -- read the index alone: by operation for the settled, by settlement date for the open
  -- (deleted titles left out by the index too).
  KEY idx_digitacao_operacao_carteira (operacao_id, baixa, vencimento, esp, valor, custodia, fechado, substituido,
                                       excluido),
  KEY idx_digitacao_cli_baixado (cli_id, baixado, excluido),
  -- Wide enough that a drawee's risk figures and monthly chart read the index alone.
  KEY idx_digitacao_doc_baixado (cnpj_cpf, baixado, fechado, vencimento, esp, valor, baixa, protesto, recompra,
                                 prorrogado, baixa_vencido, mora_valor, operacao_id, excluido),
  KEY idx_digitacao_vencimento (vencimento),
  KEY idx_digitacao_conta_tr (conta_id, data_tr),
  KEY idx_digitacao_baixa (baixa, vencimento, esp, valor, custodia, fechado, substituido, operacao_id, excluido),
  KEY idx_digitacao_data_digitacao (data_digitacao)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Ledger postings; each is followed by its caixa_nova line(s). Never updated.
CREATE TABLE entradas (
  entrada_id    INT UNSIGNED NOT NULL AUTO_INCREMENT,
  historico_id  INT UNSIGNED NOT NULL,
  digitacao_id  INT UNSIGNED NULL DEFAULT NULL,
  operacao_id   INT UNSIGNED NULL DEFAULT NULL,
  valor         DECIMAL(15,4) NOT NULL DEFAULT 0,
  manual        TINYINT NOT NULL DEFAULT 0,
  vencimento    DATE NULL,
  docto         VARCHAR(255) NULL,
  descricao     VARCHAR(255) NULL,
  cnab          TINYINT NOT NULL DEFAULT 0,
  conta_id      INT UNSIGNED NOT NULL,
  data_lanc     DATE NOT NULL,
  PRIMARY KEY (entrada_id),
  KEY idx_entradas_historico (historico_id),
  KEY idx_entradas_conta_docto (conta_id, docto),
  KEY idx_entradas_data (data_lanc),
  KEY idx_entradas_operacao (operacao_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Bank-send log; nothing reads or writes it. Columns as the upgrade created them.
CREATE TABLE envio_banco (
  envio_banco_id     BIGINT UNSIGNED NOT NULL AUTO_INCREMENT,
  descricao          VARCHAR(20) NULL,
  codigo             INTEGER UNSIGNED NULL,
  processado         BOOL NULL,
  aceito             BOOL NULL,
  tranferencia_data  DATE NULL,
  digitacao_id       BIGINT UNSIGNED NULL,
  PRIMARY KEY (envio_banco_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Holidays, one row per date. `pais` stays text: the upgrade probe compares it
-- with 0 and relies on 'br' comparing equal to 0.
CREATE TABLE feriados (
  feriados_id  INT UNSIGNED NOT NULL AUTO_INCREMENT,
  descricao    VARCHAR(20) NULL,
  data_2       DATE NOT NULL,
  pais         VARCHAR(5) NULL,
  PRIMARY KEY (feriados_id),
  KEY idx_feriados_data (data_2)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- History codes named by every posting, payment and adjustment.
-- c_d: 0 debit, 1 credit. Pick lists show only texts longer than 2 characters.
CREATE TABLE historico (
  historico_id      INT UNSIGNED NOT NULL AUTO_INCREMENT,
  historico_cat_id  INT UNSIGNED NOT NULL,
  c_d               TINYINT NULL DEFAULT 0,
  historico         VARCHAR(50) NULL,
  irremovivel       TINYINT NULL DEFAULT 0,
  ruhist            INTEGER NULL,
  PRIMARY KEY (historico_id),
  KEY idx_historico_cat (historico_cat_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Categories of history codes; category 1 is never counted as an expense.
CREATE TABLE historico_cat (
  historico_cat_id  INT UNSIGNED NOT NULL AUTO_INCREMENT,
  categoria         VARCHAR(50) NULL,
  PRIMARY KEY (historico_cat_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Postal-code base (towns); filled from outside, read only.
CREATE TABLE localidades (
  codlocalidade  INT UNSIGNED NOT NULL,
  localidade     VARCHAR(72) NULL,
  PRIMARY KEY (codlocalidade),
  KEY idx_localidades_nome (localidade)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Activity log. Texts are stored as HEX(AES_ENCRYPT(...)); insert only.
-- Column order and types as the upgrade created them.
CREATE TABLE log_geral (
  log_geral_id  BIGINT UNSIGNED NOT NULL AUTO_INCREMENT,
  historico     TEXT,
  data_trans    DATETIME,
  `user`        VARCHAR(45),
  PRIMARY KEY (log_geral_id),
  KEY idx_log_geral_data (data_trans)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Title action log; nothing reads or writes it.
CREATE TABLE log_titulos (
  log_titulos_id  BIGINT UNSIGNED NOT NULL AUTO_INCREMENT,
  historico       VARCHAR(20) NULL,
  digitacao_id    BIGINT UNSIGNED NULL,
  data_acao       DATETIME NULL,
  computador      VARCHAR(20) NULL,
  PRIMARY KEY (log_titulos_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Postal-code base (streets), one row per CEP as a number; filled from
-- outside, read only. No key of its own: the data set may repeat a CEP.
CREATE TABLE logradouros (
  cep               INT UNSIGNED NOT NULL,
  logradouro        VARCHAR(125) NULL,
  sigla             CHAR(2) NULL,
  codbairroinicial  INT UNSIGNED NULL,
  KEY idx_logradouros_cep (cep),
  KEY idx_logradouros_bairro (codbairroinicial)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Canned remittance instructions; titles copy the text, not the id.
CREATE TABLE mensagem_cnab (
  mensagem_id  INT UNSIGNED NOT NULL AUTO_INCREMENT,
  mensagem     VARCHAR(255) NULL,
  PRIMARY KEY (mensagem_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Operations, one per generated worksheet. Searches leave out invalida <> 0.
-- `aval_prorata` and `custodiado` are spelled differently from planilhas on purpose.
CREATE TABLE operacao (
  operacao_id      INT UNSIGNED NOT NULL AUTO_INCREMENT,
  cli_id           INT UNSIGNED NOT NULL,
  data_2           DATE NULL,
  horario          TIME NULL,
  user_id          INT NULL DEFAULT 0,
  prazo            DECIMAL(15,4) NULL,
  fator            DOUBLE(11,9) DEFAULT NULL,
  fator_real       DECIMAL(15,4) NULL,
  liquido          DECIMAL(15,4) NULL,
  bruto            DECIMAL(15,4) NULL,
  planilha_id      INT UNSIGNED NULL,
  situacao         TINYINT NOT NULL DEFAULT 0,  -- 0 open, 1 closed
  invalida         TINYINT NOT NULL DEFAULT 0,
  custodiado       DECIMAL(15,4) NULL,
  pis              DECIMAL(15,4) NULL,
  cofins           DECIMAL(15,4) NULL,
  csll             DECIMAL(15,4) NULL,
  irpf             DECIMAL(15,4) NULL,
  issqn            DECIMAL(15,4) NULL,
  cpmf             DECIMAL(15,4) NULL,
  adval            DECIMAL(15,4) NULL,
  aval_prorata     TINYINT NULL DEFAULT 0,
  adval_px         DECIMAL(15,4) NULL,
  des              DECIMAL(15,4) NULL,
  retido           DECIMAL(15,4) NULL,
  subtot_iof       DECIMAL(15,4) NULL,
  subtot_serv      DECIMAL(15,4) NULL,
  subtot_reemb     DECIMAL(15,4) NULL,
  despesas         DECIMAL(15,4) NULL,
  desp_doc         DECIMAL(15,4) NULL,
  desp_check       DECIMAL(15,4) NULL,
  desp_transp      DECIMAL(15,4) NULL,
  desp_outras      DECIMAL(15,4) NULL,
  float_prorata    TINYINT NULL DEFAULT 0,
  f_float          DECIMAL(15,4) NULL,
  af               INT NULL,
  feriados         INT NULL,
  dias_comp        TINYINT NULL DEFAULT 0,
  temp_adic        TINYINT NULL DEFAULT 0,
  observa          VARCHAR(255) NULL,
  pmc              DECIMAL(15,4) NULL,
  subtot_impostos  DECIMAL(15,4) NULL,
  taxaefet         DOUBLE(13,5) NULL,
  tot_rec          DOUBLE(13,2) NULL,  -- repurchases deducted
  PRIMARY KEY (operacao_id),
  KEY idx_operacao_cli (cli_id),
  KEY idx_operacao_data (data_2),
  KEY idx_operacao_planilha (planilha_id),
  KEY idx_operacao_situacao (situacao)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Priced rows of a worksheet.
CREATE TABLE planilha_detalhada (
  planilha_detalhada_id  INT UNSIGNED NOT NULL AUTO_INCREMENT,
  planilha_id            INT UNSIGNED NOT NULL,
  sequecial              INT NULL,
  vencimento             DATE NULL,
  valor                  DECIMAL(15,4) NULL,
  prazo                  INT NULL,
  liquido                DECIMAL(15,4) NULL,
  cpf_cnpj               BIGINT UNSIGNED NULL,
  PRIMARY KEY (planilha_detalhada_id),
  KEY idx_planilha_det_seq (planilha_id, sequecial)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Priced worksheets, one per generated operation.
-- dias_comp holds the worksheet's "weekend float" box, as its writer uses it.
CREATE TABLE planilhas (
  planilha_id      INT UNSIGNED NOT NULL AUTO_INCREMENT,
  cli_id           INT UNSIGNED NOT NULL,
  pessoa           CHAR(1) NULL,
  data_2           DATE NULL,
  fator            DOUBLE(11,9) DEFAULT NULL,
  F_float          DECIMAL(15,4) NULL,
  dias_comp        TINYINT NULL DEFAULT 0,
  temp_adic        TINYINT NULL DEFAULT 0,
  prazo            DECIMAL(15,4) NULL,
  custodia         DECIMAL(15,4) NULL,
  tot_rec          DOUBLE(13,2) NULL,
  pis              DECIMAL(15,4) NULL,
  cofins           DECIMAL(15,4) NULL,
  csll             DECIMAL(15,4) NULL,
  irpf             DECIMAL(15,4) NULL,
  issqn            DECIMAL(15,4) NULL,
  cpmf             DECIMAL(15,4) NULL,
  adval            DECIMAL(15,4) NULL,
  adval_prorata    TINYINT NULL DEFAULT 0,
  adval_px         DECIMAL(15,4) NULL,
  des              DECIMAL(15,4) NULL,
  retido           DECIMAL(15,4) NULL,
  bruto            DECIMAL(15,4) NULL,
  subtot_serv      DECIMAL(15,4) NULL,
  subtot_iof       DECIMAL(15,4) NULL,
  subtot_reemb     DECIMAL(15,4) NULL,
  liquido          DECIMAL(15,4) NULL,
  fm               DECIMAL(15,4) NULL,
  pmc              DECIMAL(15,4) NULL,
  observa          VARCHAR(255) NULL,
  total_faturado   DECIMAL(15,4) NULL,
  af               INT NULL,
  despesas         DECIMAL(15,4) NULL,
  desp_doc         DECIMAL(15,4) NULL,
  desp_check       DECIMAL(15,4) NULL,
  desp_transp      DECIMAL(15,4) NULL,
  desp_outras      DECIMAL(15,4) NULL,
  float_prorata    TINYINT NULL DEFAULT 0,
  subtot_impostos  DECIMAL(15,4) NULL,
  feriados         INT NULL,
  PRIMARY KEY (planilha_id),
  KEY idx_planilhas_cli (cli_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- One row per extension of a title's due date.
CREATE TABLE prorrogacoes (
  prorrogacao_id  INT UNSIGNED NOT NULL AUTO_INCREMENT,
  digitacao_id    INT UNSIGNED NOT NULL,
  data_anterior   DATE NULL,
  data_atual      DATE NULL,
  motivo          VARCHAR(255) NULL,
  data_operacao   DATETIME NULL,
  PRIMARY KEY (prorrogacao_id),
  KEY idx_prorrogacoes_digitacao (digitacao_id),
  KEY idx_prorrogacoes_data (data_operacao)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- One row per protest of a title.
CREATE TABLE protestos (
  protesto_id    INT UNSIGNED NOT NULL AUTO_INCREMENT,
  digitacao_id   INT UNSIGNED NOT NULL,
  data_protesto  DATE NULL,
  cartorio       VARCHAR(255) NULL,
  observacao     VARCHAR(255) NULL,
  PRIMARY KEY (protesto_id),
  KEY idx_protestos_digitacao (digitacao_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Sales representatives; every column is written as text.
CREATE TABLE representante (
  rep_id       INT UNSIGNED NOT NULL AUTO_INCREMENT,
  nome         VARCHAR(60) NULL,
  telefone     VARCHAR(15) NULL,
  cpf          VARCHAR(20) NULL,   -- digits as typed, not the stored-number form
  rg           VARCHAR(15) NULL,
  endereco     VARCHAR(60) NULL,
  cidade       VARCHAR(15) NULL,
  bairro       VARCHAR(15) NULL,
  uf           VARCHAR(15) NULL,
  cep          VARCHAR(15) NULL,
  celular      VARCHAR(15) NULL,
  px_desagio   VARCHAR(15) NULL,
  observacoes  VARCHAR(15) NULL,
  PRIMARY KEY (rep_id),
  KEY idx_representante_nome (nome)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Standard manual lines of the management statement; filled from outside.
CREATE TABLE ru_hist (
  ru_hist_id  INT UNSIGNED NOT NULL,
  historico   VARCHAR(255) NULL,
  PRIMARY KEY (ru_hist_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Drawees (debtors), meant to be one row per document. Not enforced: updates
-- touch every row with the document, and older data may hold duplicates.
CREATE TABLE sacados (
  sacados_id        INT UNSIGNED NOT NULL AUTO_INCREMENT,
  cnpj_cpf          BIGINT UNSIGNED NOT NULL,
  sacado            VARCHAR(255) NULL,
  endereco_cob      VARCHAR(255) NULL,
  praca_pagto       VARCHAR(255) NULL,
  cep               INT UNSIGNED NULL DEFAULT 0,
  uf                VARCHAR(2) NULL,
  primeira_op       DATE NULL,
  ultima_op         DATE NULL,
  telefone          VARCHAR(20) NULL,
  fax               VARCHAR(20) NULL,
  contato           VARCHAR(60) NULL,
  bairro            VARCHAR(255) NULL,
  telefone_contato  VARCHAR(20) NULL,
  observacoes       TEXT NULL,
  PRIMARY KEY (sacados_id),
  KEY idx_sacados_doc (cnpj_cpf),
  KEY idx_sacados_nome (sacado)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Names of the settlement kinds, LEFT JOINed on digitacao.tipo_baixa.
-- Code 0 deliberately has no row so that it shows as "Não Baixado".
CREATE TABLE tipo_baixa (
  tipo_baixa_id  INT NOT NULL,
  tipo           VARCHAR(50) NULL,
  PRIMARY KEY (tipo_baixa_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;
