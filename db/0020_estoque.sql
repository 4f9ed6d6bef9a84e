-- Stock balance of a product per stock sector and company; may go negative.
create table setor_estoque_material (
  id_material integer not null,
  id_setor integer not null,
  id_empresa integer not null references empresas (emp_001),
  quantidade numeric(15, 3),
  primary key (id_material, id_setor, id_empresa)
);
