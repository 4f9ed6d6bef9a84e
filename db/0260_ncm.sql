-- NCM codes (the Mercosur classification of goods), shared by every company. Codes are
-- typed by the user or loaded from the published table; only digits are stored.
-- "if not exists": the product register may have created the same table first.
create table if not exists ncm (
  ncm_codigo varchar(10) primary key check (ncm_codigo ~ '^[0-9]+$'),
  ncm_descricao varchar(500) not null
);
