-- The fund's central server database (quelvarreceb). The transfer program
-- inserts one row into each table per run and never reads them back.
-- Load into an empty database named quelvarreceb.
--
-- The texts arrive in the Windows single-byte code page; latin1 (which is
-- cp1252 in MariaDB) keeps them byte for byte. A day's remittance can be
-- megabytes, hence MEDIUMTEXT; the server needs max_allowed_packet >= 16M.

CREATE TABLE quelvarreceb (
  quelvarreceb_id  INT UNSIGNED NOT NULL AUTO_INCREMENT,
  data_2           DATETIME NULL,
  empresa          VARCHAR(255) NULL,
  valor_bruto      VARCHAR(32) NULL,  -- currency text as shown ("R$ 1.234,56"), not a number
  dados            MEDIUMTEXT NULL,   -- 400-character records joined by CR LF
  PRIMARY KEY (quelvarreceb_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;

CREATE TABLE cnab (
  cnab_id  INT UNSIGNED NOT NULL AUTO_INCREMENT,
  data_2   DATETIME NULL,
  empresa  VARCHAR(255) NULL,
  dados    MEDIUMTEXT NULL,
  PRIMARY KEY (cnab_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci;
