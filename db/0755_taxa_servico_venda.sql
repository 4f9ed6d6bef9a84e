-- The service fee of a sale apart from its other surcharges (ven_008 holds them all: fee,
-- cover charges, delivery fee), written by the table and tab closing; the sales reports sum it.
alter table venda add column if not exists ven_031 numeric(15, 2) not null default 0;
