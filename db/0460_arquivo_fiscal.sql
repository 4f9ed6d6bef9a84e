-- The monthly fiscal archive's summaries read the emission time of a sale's fiscal document,
-- which the issuers write when they record it.
alter table venda add column if not exists ven_037 timestamp;
