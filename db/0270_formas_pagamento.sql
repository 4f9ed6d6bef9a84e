-- Fiscal payment types: what a payment form is for the NFC-e and the CF-e. codigo_fiscal is
-- the two-digit code the documents carry (tPag / cMP).
create table formapgto_fiscal (
  sfi_codigo integer primary key,
  sfi_descricao varchar(40) not null,
  codigo_fiscal varchar(2) not null unique
);

insert into formapgto_fiscal (sfi_codigo, sfi_descricao, codigo_fiscal) values
  (1, 'Dinheiro', '01'),
  (2, 'Cheque', '02'),
  (3, 'Cartao de Crédito', '03'),
  (4, 'Cartao de Débito', '04'),
  (5, 'Crédito Loja', '05'),
  (6, 'Vale Alimentação', '10'),
  (7, 'Vale Refeição', '11'),
  (8, 'Vale Presente', '12'),
  (9, 'Vale Combustivel', '13'),
  (10, 'Outros', '99')
on conflict (sfi_codigo) do nothing;

-- The payment-form register's columns besides those the postings read.
alter table formapgto
  add column if not exists sfi_codigo integer references formapgto_fiscal (sfi_codigo),
  add column if not exists id_conta integer,                 -- account of store-credit receivables
  add column if not exists b_devolucao boolean not null default false,
  add column if not exists bandeira_cartao varchar(1) not null default 'O'
    check (bandeira_cartao in ('M', 'V', 'A', 'O')),
  add column if not exists codigo_ecf integer not null default 1,
  add column if not exists b_tef boolean not null default false,
  add column if not exists sit_001 integer not null default 4,
  add column if not exists dat_001_1 timestamp,
  add column if not exists usu_001_1 integer,
  add column if not exists dat_001_2 timestamp,
  add column if not exists usu_001_2 integer;

alter table formapgto
  add constraint formapgto_conta foreign key (id_conta, emp_001) references conta (id_conta, id_empresa);
