-- The supplier's own product codes, linked to the products the XML import matched or created:
-- one link per company, supplier and supplier code, so the next import of that supplier finds
-- the product again by the code alone.
create table if not exists materiais_fornecedor (
  id_material integer not null,
  id_empresa integer not null,
  id_fornecedor integer not null,
  codigo_fornecedor varchar(60) not null,
  primary key (id_empresa, id_fornecedor, codigo_fornecedor),
  foreign key (id_material, id_empresa) references materiais (mat_001, emp_001),
  foreign key (id_fornecedor, id_empresa) references fornecedor (id_fornecedor, id_empresa)
);
create index if not exists materiais_fornecedor_material on materiais_fornecedor (id_material, id_empresa);

-- One incoming invoice per access key and company, where a key is set (typed invoices have
-- none): two terminals importing one file cannot store it twice.
create unique index if not exists nota_entrada_chave
  on nota_entrada (id_empresa, chave_autorizacao) where chave_autorizacao is not null and chave_autorizacao <> '';
