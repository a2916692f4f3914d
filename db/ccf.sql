-- The `ccf` database: the bad-cheque registry, filled from outside and only
-- read by the programs. Load into an empty database named ccf on the same
-- server as the company database.
--
-- Names and document roots are stored enciphered as HEX(AES_ENCRYPT(...)):
-- 16 cipher bytes per block, so a root gives 32 hex digits.

SET NAMES utf8mb4;

CREATE TABLE ccf (
  ccf_id        INT UNSIGNED NOT NULL AUTO_INCREMENT,
  nome          VARCHAR(512) NULL,  -- enciphered name
  cpfcnpj       VARCHAR(64) NULL,   -- enciphered document root, looked up by equality
  cnpjdv        INT UNSIGNED NULL,  -- the digits after the root (branch and check digits)
  c2            VARCHAR(10) NULL,   -- bank
  c3            VARCHAR(10) NULL,   -- branch
  tipo_comando  INT NULL,           -- reason number: joins motivo.numero_motivo
  c6            INT NULL,           -- command type: joins tipo_comando.tipo_comando_id
  c7            INT NULL,           -- occurrences
  c8            VARCHAR(10) NULL,   -- last occurrence, printed as stored
  PRIMARY KEY (ccf_id),
  KEY idx_ccf_cpfcnpj (cpfcnpj)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE TABLE motivo (
  numero_motivo  INT NOT NULL,
  motivo         VARCHAR(255) NULL,
  PRIMARY KEY (numero_motivo)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- `linea` is the registry's own spelling.
CREATE TABLE tipo_comando (
  tipo_comando_id  INT NOT NULL,
  linea            VARCHAR(255) NULL,
  PRIMARY KEY (tipo_comando_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;
