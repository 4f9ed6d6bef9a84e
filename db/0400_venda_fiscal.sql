-- The fiscal columns of a sale that its document's issuer writes: the emission, the regime
-- and terminal it was issued under, the closing's device state, the taxes each item carried
-- and the fiscal type of each payment line.
alter table venda
  add column if not exists ven_033 varchar(44),   -- session number of the device's operation
  add column if not exists ven_036 varchar(44),   -- device serial number; empty for an NFC-e
  add column if not exists ven_037 timestamp,     -- emission date and time of the document
  add column if not exists pdv_codigo integer,    -- terminal number sent in the document
  add column if not exists crt_codigo integer;    -- issuer regime the document carries

alter table encerravenda
  add column if not exists ven_satstatus integer; -- 23 once the document was issued

alter table vendaitem
  add column if not exists orm_codigo integer,
  add column if not exists cst_consumidor integer,
  add column if not exists cso_codigo integer,
  add column if not exists icms_perc numeric(7, 2),
  add column if not exists icms_valor numeric(15, 2),
  add column if not exists pis_codigo_saida integer,
  add column if not exists pis_perc numeric(7, 2),
  add column if not exists pis_valor numeric(15, 2),
  add column if not exists cof_codigo_saida integer,
  add column if not exists cofins_perc numeric(7, 2),
  add column if not exists cofins_valor numeric(15, 2),
  add column if not exists mod_codigo integer,
  add column if not exists cfop_consumidor varchar(4),
  add column if not exists redbasecalcicms numeric,
  add column if not exists redbasecalcst numeric;

alter table encerravendaitem
  add column if not exists sfi_codigo integer;

-- The company's tax-burden rates of a product whose NCM has no IBPT row.
alter table empresas
  add column if not exists aliqmunicipalpadrao numeric(7, 2),
  add column if not exists aliqestadualpadrao numeric(7, 2),
  add column if not exists aliqfednacionalpadrao numeric(7, 2);
