-- Template of the local working copy "contrato_zizuzedav.mdb": a client's contract data
-- for a document editor outside the program. Every value is text.
CREATE TABLE socios (
  nome TEXT, cpf TEXT, rg TEXT, oe TEXT, naturalidade TEXT, uf TEXT, sexo TEXT, est_civil TEXT, conjuge TEXT
) STRICT;
CREATE TABLE corpo (
  Clientes_nome TEXT, Clientes_cpf_cnpj TEXT, cli_dados_endereco TEXT, cli_dados_cidade TEXT, cli_dados_uf TEXT,
  configs_empresa_empresa TEXT, configs_empresa_cnpj TEXT, configs_empresa_endereco TEXT,
  configs_empresa_cidade TEXT, configs_empresa_uf TEXT, configs_empresa_rep_legal TEXT,
  configs_empresa_rep_cpf TEXT, cli_dados_fiador_cpf TEXT, cli_dados_fiador_rg TEXT, cli_dados_fiador_oe TEXT,
  cli_dados_fiador_Cidade TEXT, cli_dados_fiador_estado TEXT, cli_dados_fiador_nome TEXT,
  cli_dados_fiador_est_civil TEXT, cli_dados_fiador_endereco TEXT, cabecalho TEXT, socios TEXT
) STRICT;
