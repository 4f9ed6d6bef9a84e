-- The percentage of ICMS credit a Simples Nacional company's sale passes on to a contributor
-- (CSOSN 101 and 201), as its fiscal settings state it beside the regime; 0 gives no credit.
alter table empresas
  add column if not exists aliquota_credito_sn numeric(5, 2) not null default 0
    check (aliquota_credito_sn >= 0 and aliquota_credito_sn <= 100);
