-- The product register's columns of materiais. Columns marked "carried" are kept as they
-- are by the register; other parts of the system give them their values.

alter table materiais
  add column mat_002 varchar(15),               -- legacy code
  add column mat_004 varchar(50),               -- product code: reference or barcode
  add column mat_005 varchar(8),                -- carried
  add column mat_007 text,                      -- carried
  add column mat_009 integer not null default 0,  -- carried
  add column mat_010 bytea,                     -- carried
  add column mat_011 text,                      -- carried
  add column mtp_001 integer not null default 1,  -- product type
  add column uni_001 integer,                   -- unit of measure
  add column sit_001 integer not null default 4,  -- 4 active, 3 inactive
  add column usu_001_1 integer,
  add column dat_001_1 timestamp,
  add column usu_001_2 integer,
  add column dat_001_2 timestamp,
  add column mat_013 timestamp,                 -- carried
  add column mat_015 numeric(15, 3),            -- maximum stock
  add column mat_017 numeric,                   -- carried
  add column cat_001 integer,                   -- category
  add column mat_019 varchar(30),               -- carried
  add column mat_020 numeric,                   -- carried
  -- production printer sector: 0 none, 1 counter, 2 kitchen, 3 bar, 4 hall, 5 room
  add column mat_021 integer not null default 0 check (mat_021 between 0 and 5),
  -- tax classification
  add column orm_codigo integer,                -- origin of the goods
  add column cst_consumidor integer,            -- ICMS tax situation
  add column cso_codigo integer,                -- CSOSN
  add column pis_codigo_saida integer,
  add column cof_codigo_saida integer,
  add column icms numeric(7, 2),
  add column pis numeric(7, 2),
  add column cofins numeric(7, 2),
  add column ncm varchar(10),
  add column cest varchar(7),
  add column cfop_consumidor varchar(4),
  add column cfop_venda_outra_uf varchar(4),
  add column cfop_devolucao varchar(4),
  add column cfop_devolucao_outra_uf varchar(4),
  add column cfop_garantia varchar(4),
  add column cfop_garantia_outra_uf varchar(4),
  add column codigo_anp varchar(20),
  add column cfop_revendedor varchar(4),        -- carried
  add column cst_revendedor integer,            -- carried
  add column iva numeric,                       -- carried
  add column ipi numeric,                       -- carried
  add column redbasecalcst numeric,             -- carried
  add column redbasecalcicms numeric,           -- carried
  add column pis_codigo integer,                -- carried
  add column pis_codigo_entrada integer,        -- carried
  add column cof_codigo_entrada integer,        -- carried
  add column mat_aliqmunicipal numeric,         -- carried
  add column mat_aliqestadual numeric,          -- carried
  add column mat_aliqfederal numeric,           -- carried
  -- kitchen
  add column tempo_producao integer,            -- preparation time
  add column tipo_producao varchar(1) not null default 'P' check (tipo_producao in ('P', 'T')),
  -- sizes
  add column valor_tam_p numeric,
  add column valor_tam_m numeric,
  add column valor_tam_g numeric,
  add column valor_tam_gg numeric,
  add column valor_tam_extra numeric,
  add column b_venda_tamanho boolean not null default false,
  add column tamanho_padrao varchar(2) default 'M',
  add column valor_tabela2 numeric,             -- term price
  -- scale
  add column b_peso_balanca boolean not null default false,
  add column b_exporta_peso_balanca boolean not null default false,
  add column b_exige_alterar_preco_venda boolean not null default false,
  add column dias_validade integer check (dias_validade between 0 and 999),
  add column tara_balanca numeric(15, 3),
  -- wholesale: from quantidade_atacado units in one sale the unit price is valor_atacado
  add column valor_atacado numeric not null default 0,
  add column b_venda_atacado boolean not null default false,
  add column quantidade_atacado integer not null default 0 check (quantidade_atacado between 0 and 9999999),
  add column b_exige_70pc_valor_unit boolean not null default false,
  -- delivery platform
  add column valor_ifood numeric,
  add column b_ignora_porcent boolean not null default false,
  add column arquivo_img varchar(200),          -- picture for the touch screens; carried
  add column id_fornecedor integer,             -- usual supplier
  add column descricao_cardapio varchar(300),   -- carried
  add column informacoes_nutricionais varchar(300),  -- carried
  add constraint materiais_unidade foreign key (uni_001, emp_001) references unidades (uni_001, emp_001),
  add constraint materiais_categoria foreign key (cat_001, emp_001) references categoria (cat_001, emp_001);

create index materiais_codigo on materiais (emp_001, upper(trim(mat_004)));
create index materiais_descricao on materiais (emp_001, mat_003);
create index materiais_categoria_idx on materiais (cat_001, emp_001);
create index materiais_unidade_idx on materiais (uni_001, emp_001);

-- A product's recipe lines and its balance rows belong to it: they go when the product
-- goes. Its movements and sale items keep it from going.
alter table materiais_composicao
  drop constraint materiais_composicao_id_material_id_empresa_fkey,
  add constraint materiais_composicao_id_material_id_empresa_fkey foreign key (id_material, id_empresa)
    references materiais (mat_001, emp_001) on delete cascade,
  add constraint materiais_composicao_quantidade check (quantidade > 0 and quantidade <= 999999);

create function fn_materiais_excluido() returns trigger
language plpgsql as $$
begin
  delete from setor_estoque_material where id_material = old.mat_001 and id_empresa = old.emp_001;
  return old;
end
$$;
create trigger materiais_excluido after delete on materiais
  for each row execute function fn_materiais_excluido();
