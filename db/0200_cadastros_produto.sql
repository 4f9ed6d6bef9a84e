-- The product's small registers: units of measure, categories and stock sectors of each
-- company, the company's size names, and the ingredient columns the postings did not need.
-- Foreign keys make a register's delete fail while other rows still use the row; the
-- register then offers to inactivate it.

-- Company switches read by the product register: the term price as a margin over the price.
alter table empresas
  add column if not exists b_utiliza_margem_preco_prazo boolean not null default false,
  add column if not exists margem_preco_prazo numeric(15, 2) not null default 0;

create table unidades (
  uni_001 integer not null,                   -- company's highest plus one
  emp_001 integer not null references empresas (emp_001),
  uni_002 varchar(15) not null,               -- name
  uni_003 varchar(3) not null,                -- abbreviation, printed and sent in fiscal documents
  sit_001 integer not null default 4,
  usu_001_1 integer,
  dat_001_1 timestamp,
  usu_001_2 integer,
  usu_001_3 integer,
  dat_001_2 timestamp,
  dat_001_3 timestamp,
  primary key (uni_001, emp_001)
);

create table categoria (
  cat_001 integer not null,                   -- company's highest plus one
  emp_001 integer not null references empresas (emp_001),
  cat_002 varchar(40) not null,               -- description
  sit_001 integer not null default 4,
  usu_001_1 integer,
  dat_001_1 timestamp,
  usu_001_2 integer,
  dat_001_2 timestamp,
  dat_001_3 timestamp,
  cat_003 integer not null default 1,
  b_exibir_icone boolean not null default false, -- the touch screens show the picture
  arquivo_img varchar(200),                   -- full path of the picture (PNG)
  codigo_departamento_balanca integer check (codigo_departamento_balanca between 0 and 99),
  primary key (cat_001, emp_001)
);

-- Stock sectors. Sector 1 of every company is the system's own: it is created with the
-- company, cannot be deleted by its register and goes only with the company.
create table setor_estoque (
  id_setor integer not null,                  -- company's highest plus one
  id_empresa integer not null references empresas (emp_001) on delete cascade,
  descricao varchar(50) not null,
  id_situacao integer not null default 4,
  primary key (id_setor, id_empresa)
);

create function fn_setor_estoque_reservado() returns trigger
language plpgsql as $$
begin
  insert into setor_estoque (id_setor, id_empresa, descricao, id_situacao)
  values (1, new.emp_001, 'ESTOQUE PRINCIPAL', 4)
  on conflict do nothing;
  return new;
end
$$;
create trigger empresas_setor_reservado after insert on empresas
  for each row execute function fn_setor_estoque_reservado();
insert into setor_estoque (id_setor, id_empresa, descricao, id_situacao)
  select 1, emp_001, 'ESTOQUE PRINCIPAL', 4 from empresas
  on conflict do nothing;

-- Balances and movements name their sector by number and may come before the sector row
-- (postings, imports), so no foreign key points here; the delete checks the users itself
-- and fails as a foreign key would.
create function fn_setor_estoque_em_uso() returns trigger
language plpgsql as $$
begin
  if exists (select 1 from materiais where id_setor = old.id_setor and emp_001 = old.id_empresa)
     or exists (select 1 from composicao where id_setor = old.id_setor and id_empresa = old.id_empresa)
     or exists (select 1 from setor_estoque_material where id_setor = old.id_setor and id_empresa = old.id_empresa)
     or exists (select 1 from setor_estoque_composicao where id_setor = old.id_setor and id_empresa = old.id_empresa)
     or exists (select 1 from movimentoestoque
                 where old.id_setor in (id_setor, id_setor_destino) and id_empresa = old.id_empresa)
     or exists (select 1 from movimento_estoque_composicao
                 where old.id_setor in (id_setor, id_setor_destino) and id_empresa = old.id_empresa) then
    raise foreign_key_violation using
      message = format('o setor de estoque %s está em uso', old.id_setor);
  end if;
  return old;
end
$$;
create trigger setor_estoque_em_uso before delete on setor_estoque
  for each row execute function fn_setor_estoque_em_uso();

-- The names under which a company shows the sizes P, M, G, GG and E.
create table desc_tamanho_material (
  id_empresa integer primary key references empresas (emp_001),
  tamanho_p varchar(100),
  tamanho_m varchar(100),
  tamanho_g varchar(100),
  tamanho_gg varchar(100),
  tamanho_extra varchar(100)
);

-- Ingredients: the columns of their register.
alter table composicao
  add column descricao varchar(100),
  add column estoque_minimo numeric(15, 3),
  add column id_unidade integer,
  add column codigo_ref varchar(50),
  add column id_situacao integer not null default 4,
  add constraint composicao_valor_custo_positivo check (valor_custo >= 0),
  add constraint composicao_unidade foreign key (id_unidade, id_empresa) references unidades (uni_001, emp_001);
