-- The IBPT tax-burden table, imported by the settings form from the published files. The
-- product register checks NCM codes against it; its importer owns the table, so this file
-- only makes sure it exists.
create table if not exists ibpt (
  ncm varchar(10) not null,
  ex varchar(3),
  tabela integer,
  descricao varchar(255),
  aliqfednacional numeric(7, 2),
  aliqfedimportado numeric(7, 2),
  aliqestadual numeric(7, 2),
  aliqmunicipal numeric(7, 2)
);
create index if not exists ibpt_ncm on ibpt (ncm);
