-- The template of the older notice path's local working file, relatorios/bd/mae/notificacao.mdb:
-- one corpo row per drawee (its address, the client's and the company's lines and the heading)
-- and one duplicatas row per title.
CREATE TABLE corpo (sac_nome TEXT, sac_endereco TEXT, sac_cep TEXT, sac_cidade TEXT, sac_uf TEXT, cli_nome TEXT,
  cli_fone TEXT, fct_nome TEXT, fct_tel TEXT, fct_fax TEXT, fct_endereco TEXT, fct_cep TEXT, fct_cidade TEXT,
  fct_uf TEXT, cabecalho TEXT);
CREATE TABLE duplicatas (sacado TEXT, duplicata TEXT, valor TEXT, vencimento TEXT, banco TEXT);
