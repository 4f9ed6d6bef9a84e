-- The kind of each payment form of a delivery's plan as it was when the customer announced
-- it, so that the finishing, when the driver comes back, names a form turned store credit or
-- cash meanwhile instead of recording it under its new kind (NULL: announced before the
-- column, read as the form is now).
alter table venda_pag_antecipado add column if not exists b_fiado_anunciado boolean;
alter table venda_pag_antecipado add column if not exists b_dinheiro_anunciado boolean;
