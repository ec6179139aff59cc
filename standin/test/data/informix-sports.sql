-- A sporting goods distributor: states, makers and their stock, a catalogue, customers and their
-- orders, calls to the help desk, sales representatives and their regions, warehouses and shipments.
-- Statements end with a semicolon at the end of a line, as the loader reads them.
/* The makers, their stock and the catalogue are created together, owned by informix. */
create schema authorization informix
create table state (
  code char(2),
  sname char(15) not null constraint nn_state_sname,
  primary key (code) constraint pk_state
)
create table manufact (
  manu_code char(3),
  manu_name char(15),
  lead_time interval day(3) to day,
  primary key (manu_code) constraint pk_manufact
)
create table stock (
  stock_num smallint,
  manu_code char(3) references manufact constraint fk_stock_manu,
  description char(15),
  unit_price money(6,2),
  unit char(4),
  unit_descr char(15),
  primary key (stock_num, manu_code) constraint pk_stock,
  check (unit_price >= 0) constraint ck_stock_price
)
create view stock_makers (stock_num, manu_name) as
  select s.stock_num, m.manu_name from stock s, manufact m where s.manu_code = m.manu_code
grant select on stock to public;
create table "informix".catalog (
  catalog_num serial(10001),
  stock_num smallint not null,
  manu_code char(3) not null,
  cat_descr lvarchar(255),
  cat_advert varchar(255, 65),
  primary key (catalog_num) constraint pk_catalog,
  foreign key (stock_num, manu_code) references stock constraint fk_catalog_stock
) extent size 16 next size 16 lock mode row;
create table customer (
  customer_num serial(101),
  fname char(15),
  lname char(15),
  company char(20),
  address1 char(20),
  city char(15),
  state char(2) references state (code) constraint fk_customer_state,
  zipcode char(5),
  phone char(18),
  primary key (customer_num) constraint pk_customer
) in datadbs1 extent size 32 next size 32;
create table sales_rep (
  rep_num serial8,
  name char(30) not null constraint nn_rep_name,
  hired date,
  primary key (rep_num) constraint pk_sales_rep
);
create table region (
  region_code char(4),
  region_name varchar(30) not null,
  primary key (region_code) constraint pk_region,
  unique (region_name) constraint uq_region_name
);
create table rep_region (
  rep_num int8 references sales_rep constraint fk_rep_region_rep,
  region_code char(4) references region constraint fk_rep_region_region,
  primary key (rep_num, region_code) constraint pk_rep_region
);
create table orders (
  order_num serial(1001),
  order_date date,
  customer_num integer not null constraint nn_orders_customer,
  rep_num int8,
  ship_instruct char(40),
  backlog char(1),
  po_num char(10),
  ship_date date,
  ship_weight decimal(8,2),
  ship_charge money(6,2),
  paid_date date,
  primary key (order_num) constraint pk_orders,
  foreign key (customer_num) references customer (customer_num) constraint fk_orders_customer,
  foreign key (rep_num) references sales_rep constraint fk_orders_rep,
  check (ship_weight >= 0) constraint ck_ship_weight
) in datadbs1;
create table items (
  item_num smallint,
  order_num integer,
  stock_num smallint not null,
  manu_code char(3) not null,
  quantity smallint check (quantity >= 1) constraint ck_items_quantity,
  total_price money(8,2),
  primary key (item_num, order_num) constraint pk_items,
  foreign key (order_num) references orders (order_num) constraint fk_items_order,
  foreign key (stock_num, manu_code) references stock (stock_num, manu_code) constraint fk_items_stock
);
create table call_type (
  call_code char(1),
  code_descr char(30),
  primary key (call_code) constraint pk_call_type
);
create table cust_calls (
  customer_num integer,
  call_dtime datetime year to minute,
  user_id char(18),
  call_code char(1),
  call_descr char(240),
  res_dtime datetime year to minute,
  res_descr char(240),
  primary key (customer_num, call_dtime) constraint pk_cust_calls,
  foreign key (customer_num) references customer (customer_num) constraint fk_calls_customer,
  foreign key (call_code) references call_type (call_code) constraint fk_calls_type
);
create table warehouse (
  warehouse_num serial,
  warehouse_name char(20) not null,
  city char(15),
  state char(2) references state constraint fk_warehouse_state,
  primary key (warehouse_num) constraint pk_warehouse
);
create table inventory (
  warehouse_num integer references warehouse constraint fk_inventory_warehouse,
  stock_num smallint,
  manu_code char(3),
  on_hand integer default 0 not null constraint nn_on_hand,
  check (on_hand >= 0) constraint ck_on_hand,
  primary key (warehouse_num, stock_num, manu_code) constraint pk_inventory,
  foreign key (stock_num, manu_code) references stock constraint fk_inventory_stock
);
create table supplier (
  supplier_num bigserial(500),
  supplier_name varchar(40) not null,
  state char(2),
  primary key (supplier_num) constraint pk_supplier
);
create table supplier_stock (
  supplier_num int8 references supplier constraint fk_supplier_stock_supplier,
  stock_num smallint,
  manu_code char(3),
  cost money(6,2),
  primary key (supplier_num, stock_num, manu_code) constraint pk_supplier_stock,
  foreign key (stock_num, manu_code) references stock constraint fk_supplier_stock_stock
);
create table promotion (
  promo_num serial,
  title varchar(40) not null,
  starts date,
  ends date,
  primary key (promo_num) constraint pk_promotion,
  check (ends >= starts) constraint ck_promo_dates
);
create table promo_item (
  promo_num integer references promotion constraint fk_promo_item_promo,
  stock_num smallint,
  manu_code char(3),
  discount decimal(4,2) check (discount > 0 and discount < 1) constraint ck_promo_discount,
  primary key (promo_num, stock_num, manu_code) constraint pk_promo_item,
  foreign key (stock_num, manu_code) references stock constraint fk_promo_item_stock
);
create table shipment (
  shipment_num serial,
  order_num integer not null references orders constraint fk_shipment_order,
  warehouse_num integer not null references warehouse constraint fk_shipment_warehouse,
  shipped date,
  primary key (shipment_num) constraint pk_shipment
);
create table return_item (
  return_num serial,
  item_num smallint not null,
  order_num integer not null,
  reason char(40),
  primary key (return_num) constraint pk_return_item,
  foreign key (item_num, order_num) references items constraint fk_return_item
);
-- Indexes besides the keys.
create index ix_stock_manu on stock (manu_code);
create index ix_customer_lname on customer (lname, fname);
create index ix_customer_zip on customer (zipcode);
create index ix_orders_customer on orders (customer_num);
create index ix_orders_date on orders (order_date desc);
create index ix_items_stock on items (stock_num, manu_code);
create unique index ix_warehouse_name on warehouse (warehouse_name);
create index ix_cust_calls_code on cust_calls (call_code);
create distinct index ix_supplier_name on supplier (supplier_name);
create index ix_shipment_order on shipment (order_num);
insert into state values ('AZ', 'Arizona');
insert into state values ('CA', 'California');
insert into state values ('CO', 'Colorado');
insert into state values ('FL', 'Florida');
insert into state values ('NJ', 'New Jersey');
insert into state values ('NY', 'New York');
insert into state values ('OR', 'Oregon');
insert into state values ('TX', 'Texas');
insert into state values ('WA', 'Washington');
insert into state values ('MA', 'Massachusetts');
insert into manufact values ('HRO', 'Hero', 3);
insert into manufact values ('HSK', 'Husky', 4);
insert into manufact values ('ANZ', 'Anza', 5);
insert into manufact values ('NRG', 'Norge', 6);
insert into manufact values ('SMT', 'Smith', 7);
insert into manufact values ('SHM', 'Shimara', 8);
insert into manufact values ('KAR', 'Karsten', 9);
insert into manufact values ('PRC', 'ProCycle', 10);
insert into "informix".stock values (1, 'HRO', 'baseball gloves', 20.00, 'case', '10 per case');
insert into "informix".stock values (2, 'HSK', 'baseball', 29.13, 'each', 'each');
insert into "informix".stock values (3, 'HRO', 'bat', 38.26, 'pair', 'pair');
insert into "informix".stock values (4, 'HSK', 'helmet', 47.39, 'box', '24/box');
insert into "informix".stock values (5, 'HRO', 'tennis racquet', 56.52, 'case', '10 per case');
insert into "informix".stock values (6, 'HSK', 'tennis ball', 65.65, 'each', 'each');
insert into "informix".stock values (7, 'HRO', 'volleyball', 74.78, 'pair', 'pair');
insert into "informix".stock values (8, 'HSK', 'running shoes', 83.91, 'box', '24/box');
insert into "informix".stock values (9, 'HRO', 'bicycle tires', 92.04, 'case', '10 per case');
insert into "informix".stock values (10, 'HSK', 'bicycle brakes', 101.17, 'each', 'each');
insert into "informix".stock values (11, 'HRO', 'jersey', 110.30, 'pair', 'pair');
insert into "informix".stock values (12, 'HSK', 'kick board', 119.43, 'box', '24/box');
insert into "informix".stock values (13, 'HRO', 'water gloves', 128.56, 'case', '10 per case');
insert into "informix".stock values (14, 'HSK', 'swim cap', 137.69, 'each', 'each');
insert into "informix".stock values (15, 'HRO', 'ski boots', 146.82, 'pair', 'pair');
insert into "informix".stock values (1, 'NRG', 'baseball gloves', 155.95, 'box', '24/box');
insert into "informix".stock values (2, 'ANZ', 'baseball', 164.08, 'case', '10 per case');
insert into "informix".stock values (3, 'NRG', 'bat', 173.21, 'each', 'each');
insert into "informix".stock values (4, 'ANZ', 'helmet', 182.34, 'pair', 'pair');
insert into "informix".stock values (5, 'NRG', 'tennis racquet', 191.47, 'box', '24/box');
insert into "informix".stock values (6, 'ANZ', 'tennis ball', 200.60, 'case', '10 per case');
insert into "informix".stock values (7, 'NRG', 'volleyball', 209.73, 'each', 'each');
insert into "informix".stock values (8, 'ANZ', 'running shoes', 218.86, 'pair', 'pair');
insert into "informix".stock values (9, 'NRG', 'bicycle tires', 227.99, 'box', '24/box');
insert into "informix".stock values (10, 'ANZ', 'bicycle brakes', 236.12, 'case', '10 per case');
insert into "informix".stock values (11, 'NRG', 'jersey', 245.25, 'each', 'each');
insert into "informix".stock values (12, 'ANZ', 'kick board', 254.38, 'pair', 'pair');
insert into "informix".stock values (13, 'NRG', 'water gloves', 263.51, 'box', '24/box');
insert into "informix".stock values (14, 'ANZ', 'swim cap', 272.64, 'case', '10 per case');
insert into "informix".stock values (15, 'NRG', 'ski boots', 281.77, 'each', 'each');
-- A zero or no value for a serial column: the next number.
insert into catalog (stock_num, manu_code, cat_descr) values (1, 'HRO', 'Baseball gloves, maker HRO');
insert into catalog values (0, 2, 'HSK', 'Baseball of the HSK line', 'Order now');
insert into catalog (stock_num, manu_code, cat_descr) values (3, 'HRO', 'Bat, maker HRO');
insert into catalog values (0, 4, 'HSK', 'Helmet of the HSK line', 'Order now');
insert into catalog (stock_num, manu_code, cat_descr) values (5, 'HRO', 'Tennis racquet, maker HRO');
insert into catalog values (0, 6, 'HSK', 'Tennis ball of the HSK line', 'Order now');
insert into catalog (stock_num, manu_code, cat_descr) values (7, 'HRO', 'Volleyball, maker HRO');
insert into catalog values (0, 8, 'HSK', 'Running shoes of the HSK line', 'Order now');
insert into catalog (stock_num, manu_code, cat_descr) values (9, 'HRO', 'Bicycle tires, maker HRO');
insert into catalog values (0, 10, 'HSK', 'Bicycle brakes of the HSK line', 'Order now');
insert into catalog (stock_num, manu_code, cat_descr) values (11, 'HRO', 'Jersey, maker HRO');
insert into catalog values (0, 12, 'HSK', 'Kick board of the HSK line', 'Order now');
insert into customer values (0, 'Anna', 'Abbott', 'Amber Sports', '100 Fjord St', 'Lyon', 'AZ', '94000', '408-555-1000');
insert into customer (fname, lname, company, city, state, zipcode, phone) values ('Bruno', 'Ibsen', 'Delta Outfitters', 'Graz', 'CA', '95001', '415-555-2001');
insert into customer (fname, lname, company, city, state, zipcode, phone) values ('Carla', 'Jansen', 'Ember Outfitters', 'Porto', 'CO', '95002', '415-555-2002');
insert into customer values (0, 'Dmitri', 'Dorn', 'Delta Sports', '103 Iris St', 'Gent', 'FL', '94003', '408-555-1003');
insert into customer (fname, lname, company, city, state, zipcode, phone) values ('Elena', 'Lund', 'Granite Outfitters', 'Turku', 'NJ', '95004', '415-555-2004');
insert into customer (fname, lname, company, city, state, zipcode, phone) values ('Farid', 'Moser', 'Harbor Outfitters', 'Brno', 'NY', '95005', '415-555-2005');
insert into customer values (0, 'Greta', 'Gruber', 'Granite Sports', '106 Linden St', 'Split', 'OR', '94006', '408-555-1006');
insert into customer (fname, lname, company, city, state, zipcode, phone) values ('Hugo', 'Ortiz', 'Juniper Outfitters', 'Basel', 'TX', '95007', '415-555-2007');
insert into customer (fname, lname, company, city, state, zipcode, phone) values ('Ines', 'Pohl', 'Kestrel Outfitters', 'Kiel', 'WA', '95008', '415-555-2008');
insert into customer values (0, 'Jonas', 'Jansen', 'Juniper Sports', '109 Orchid St', 'Cork', 'MA', '94009', '408-555-1009');
insert into customer (fname, lname, company, city, state, zipcode, phone) values ('Kira', 'Roth', 'Maple Outfitters', 'Lyon', 'AZ', '95010', '415-555-2010');
insert into customer (fname, lname, company, city, state, zipcode, phone) values ('Luca', 'Stein', 'Nectar Outfitters', 'Graz', 'CA', '95011', '415-555-2011');
insert into customer values (0, 'Mara', 'Moser', 'Maple Sports', '112 Rowan St', 'Porto', 'CO', '94012', '408-555-1012');
insert into customer (fname, lname, company, city, state, zipcode, phone) values ('Nils', 'Abbott', 'Pine Outfitters', 'Gent', 'FL', '95013', '415-555-2013');
insert into customer (fname, lname, company, city, state, zipcode, phone) values ('Olga', 'Brandt', 'Quartz Outfitters', 'Turku', 'NJ', '95014', '415-555-2014');
insert into customer values (0, 'Pavel', 'Pohl', 'Pine Sports', '115 Amber St', 'Brno', 'NY', '94015', '408-555-1015');
insert into customer (fname, lname, company, city, state, zipcode, phone) values ('Quinn', 'Dorn', 'Sage Outfitters', 'Split', 'OR', '95016', '415-555-2016');
insert into customer (fname, lname, company, city, state, zipcode, phone) values ('Rosa', 'Eckert', 'Tundra Outfitters', 'Basel', 'TX', '95017', '415-555-2017');
insert into customer values (0, 'Sven', 'Stein', 'Sage Sports', '118 Delta St', 'Kiel', 'WA', '94018', '408-555-1018');
insert into customer (fname, lname, company, city, state, zipcode, phone) values ('Tara', 'Gruber', 'Birch Outfitters', 'Cork', 'MA', '95019', '415-555-2019');
insert into customer (fname, lname, company, city, state, zipcode, phone) values ('Anna', 'Holm', 'Cedar Outfitters', 'Lyon', 'AZ', '95020', '415-555-2020');
insert into customer values (0, 'Bruno', 'Brandt', 'Birch Sports', '121 Granite St', 'Graz', 'CA', '94021', '408-555-1021');
insert into customer (fname, lname, company, city, state, zipcode, phone) values ('Carla', 'Jansen', 'Ember Outfitters', 'Porto', 'CO', '95022', '415-555-2022');
insert into customer (fname, lname, company, city, state, zipcode, phone) values ('Dmitri', 'Keller', 'Fjord Outfitters', 'Gent', 'FL', '95023', '415-555-2023');
insert into sales_rep (name, hired) values ('Anna Thiel', '2019-01-01');
insert into sales_rep (name, hired) values ('Bruno Stein', '2019-02-01');
insert into sales_rep (name, hired) values ('Carla Roth', '2019-03-01');
insert into sales_rep (name, hired) values ('Dmitri Quast', '2019-04-01');
insert into sales_rep (name, hired) values ('Elena Pohl', '2019-05-01');
insert into region values ('WEST', 'west region');
insert into region values ('EAST', 'east region');
insert into region values ('NRTH', 'nrth region');
insert into region values ('SOUT', 'sout region');
insert into rep_region values (1, 'WEST');
insert into rep_region values (2, 'EAST');
insert into rep_region values (3, 'NRTH');
insert into rep_region values (4, 'SOUT');
insert into rep_region values (5, 'WEST');
insert into rep_region values (1, 'EAST');
insert into orders (order_num, order_date, customer_num, rep_num, ship_instruct, backlog, po_num, ship_weight, ship_charge) values (0, '2024-01-01', 101, 1, 'express', 'n', 'B77000', 10.00, 5.00);
insert into orders (order_date, customer_num, rep_num, ship_instruct, backlog, po_num, ship_weight, ship_charge) values ('2024-02-02', 102, 2, 'express', 'n', 'B77001', 12.07, 6.00);
insert into orders (order_num, order_date, customer_num, rep_num, ship_instruct, backlog, po_num, ship_weight, ship_charge) values (0, '2024-03-03', 103, 3, 'express', 'n', 'B77002', 14.14, 7.00);
insert into orders (order_date, customer_num, rep_num, ship_instruct, backlog, po_num, ship_weight, ship_charge) values ('2024-04-04', 104, 4, 'express', 'n', 'B77003', 16.21, 8.00);
insert into orders (order_num, order_date, customer_num, rep_num, ship_instruct, backlog, po_num, ship_weight, ship_charge) values (0, '2024-05-05', 105, 5, 'express', 'n', 'B77004', 18.28, 9.00);
insert into orders (order_date, customer_num, rep_num, ship_instruct, backlog, po_num, ship_weight, ship_charge) values ('2024-06-06', 106, 1, 'express', 'n', 'B77005', 20.35, 10.00);
insert into orders (order_num, order_date, customer_num, rep_num, ship_instruct, backlog, po_num, ship_weight, ship_charge) values (0, '2024-07-07', 107, 2, 'express', 'n', 'B77006', 22.42, 11.00);
insert into orders (order_date, customer_num, rep_num, ship_instruct, backlog, po_num, ship_weight, ship_charge) values ('2024-08-08', 108, 3, 'express', 'n', 'B77007', 24.49, 12.00);
insert into orders (order_num, order_date, customer_num, rep_num, ship_instruct, backlog, po_num, ship_weight, ship_charge) values (0, '2024-09-09', 109, 4, 'express', 'n', 'B77008', 26.56, 13.00);
insert into orders (order_date, customer_num, rep_num, ship_instruct, backlog, po_num, ship_weight, ship_charge) values ('2024-10-10', 110, 5, 'express', 'n', 'B77009', 28.63, 14.00);
insert into orders (order_num, order_date, customer_num, rep_num, ship_instruct, backlog, po_num, ship_weight, ship_charge) values (0, '2024-11-11', 111, 1, 'express', 'n', 'B77010', 30.70, 15.00);
insert into orders (order_date, customer_num, rep_num, ship_instruct, backlog, po_num, ship_weight, ship_charge) values ('2024-12-12', 112, 2, 'express', 'n', 'B77011', 32.77, 16.00);
insert into orders (order_num, order_date, customer_num, rep_num, ship_instruct, backlog, po_num, ship_weight, ship_charge) values (0, '2024-01-13', 113, 3, 'express', 'n', 'B77012', 34.84, 17.00);
insert into orders (order_date, customer_num, rep_num, ship_instruct, backlog, po_num, ship_weight, ship_charge) values ('2024-02-14', 114, 4, 'express', 'n', 'B77013', 36.91, 18.00);
insert into orders (order_num, order_date, customer_num, rep_num, ship_instruct, backlog, po_num, ship_weight, ship_charge) values (0, '2024-03-15', 115, 5, 'express', 'n', 'B77014', 38.98, 19.00);
insert into orders (order_date, customer_num, rep_num, ship_instruct, backlog, po_num, ship_weight, ship_charge) values ('2024-04-16', 116, 1, 'express', 'n', 'B77015', 40.05, 20.00);
insert into orders (order_num, order_date, customer_num, rep_num, ship_instruct, backlog, po_num, ship_weight, ship_charge) values (0, '2024-05-17', 117, 2, 'express', 'n', 'B77016', 42.12, 21.00);
insert into orders (order_date, customer_num, rep_num, ship_instruct, backlog, po_num, ship_weight, ship_charge) values ('2024-06-18', 118, 3, 'express', 'n', 'B77017', 44.19, 22.00);
insert into orders (order_num, order_date, customer_num, rep_num, ship_instruct, backlog, po_num, ship_weight, ship_charge) values (0, '2024-07-19', 119, 4, 'express', 'n', 'B77018', 46.26, 23.00);
insert into orders (order_date, customer_num, rep_num, ship_instruct, backlog, po_num, ship_weight, ship_charge) values ('2024-08-20', 120, 5, 'express', 'n', 'B77019', 48.33, 24.00);
insert into orders (order_num, order_date, customer_num, rep_num, ship_instruct, backlog, po_num, ship_weight, ship_charge) values (0, '2024-09-21', 121, 1, 'express', 'n', 'B77020', 50.40, 25.00);
insert into orders (order_date, customer_num, rep_num, ship_instruct, backlog, po_num, ship_weight, ship_charge) values ('2024-10-22', 122, 2, 'express', 'n', 'B77021', 52.47, 26.00);
insert into orders (order_num, order_date, customer_num, rep_num, ship_instruct, backlog, po_num, ship_weight, ship_charge) values (0, '2024-11-23', 123, 3, 'express', 'n', 'B77022', 54.54, 27.00);
insert into orders (order_date, customer_num, rep_num, ship_instruct, backlog, po_num, ship_weight, ship_charge) values ('2024-12-24', 124, 4, 'express', 'n', 'B77023', 56.61, 28.00);
insert into orders (order_num, order_date, customer_num, rep_num, ship_instruct, backlog, po_num, ship_weight, ship_charge) values (0, '2024-01-25', 101, 5, 'express', 'n', 'B77024', 58.68, 29.00);
insert into orders (order_date, customer_num, rep_num, ship_instruct, backlog, po_num, ship_weight, ship_charge) values ('2024-02-26', 102, 1, 'express', 'n', 'B77025', 60.75, 30.00);
insert into orders (order_num, order_date, customer_num, rep_num, ship_instruct, backlog, po_num, ship_weight, ship_charge) values (0, '2024-03-27', 103, 2, 'express', 'n', 'B77026', 62.82, 31.00);
insert into orders (order_date, customer_num, rep_num, ship_instruct, backlog, po_num, ship_weight, ship_charge) values ('2024-04-28', 104, 3, 'express', 'n', 'B77027', 64.89, 32.00);
insert into orders (order_num, order_date, customer_num, rep_num, ship_instruct, backlog, po_num, ship_weight, ship_charge) values (0, '2024-05-01', 105, 4, 'express', 'n', 'B77028', 66.96, 33.00);
insert into orders (order_date, customer_num, rep_num, ship_instruct, backlog, po_num, ship_weight, ship_charge) values ('2024-06-02', 106, 5, 'express', 'n', 'B77029', 68.03, 34.00);
insert into items values (1, 1001, 1, 'HRO', 1, 25.00);
insert into items values (2, 1001, 6, 'HSK', 2, 50.00);
insert into items values (1, 1002, 11, 'HRO', 3, 75.00);
insert into items values (2, 1002, 1, 'NRG', 4, 100.00);
insert into items values (1, 1003, 6, 'ANZ', 5, 125.00);
insert into items values (2, 1003, 11, 'NRG', 6, 150.00);
insert into items values (1, 1004, 1, 'HRO', 1, 25.00);
insert into items values (2, 1004, 6, 'HSK', 2, 50.00);
insert into items values (1, 1005, 11, 'HRO', 3, 75.00);
insert into items values (2, 1005, 1, 'NRG', 4, 100.00);
insert into items values (1, 1006, 6, 'ANZ', 5, 125.00);
insert into items values (2, 1006, 11, 'NRG', 6, 150.00);
insert into items values (1, 1007, 1, 'HRO', 1, 25.00);
insert into items values (2, 1007, 6, 'HSK', 2, 50.00);
insert into items values (1, 1008, 11, 'HRO', 3, 75.00);
insert into items values (2, 1008, 1, 'NRG', 4, 100.00);
insert into items values (1, 1009, 6, 'ANZ', 5, 125.00);
insert into items values (2, 1009, 11, 'NRG', 6, 150.00);
insert into items values (1, 1010, 1, 'HRO', 1, 25.00);
insert into items values (2, 1010, 6, 'HSK', 2, 50.00);
insert into items values (1, 1011, 11, 'HRO', 3, 75.00);
insert into items values (2, 1011, 1, 'NRG', 4, 100.00);
insert into items values (1, 1012, 6, 'ANZ', 5, 125.00);
insert into items values (2, 1012, 11, 'NRG', 6, 150.00);
insert into items values (1, 1013, 1, 'HRO', 1, 25.00);
insert into items values (2, 1013, 6, 'HSK', 2, 50.00);
insert into items values (1, 1014, 11, 'HRO', 3, 75.00);
insert into items values (2, 1014, 1, 'NRG', 4, 100.00);
insert into items values (1, 1015, 6, 'ANZ', 5, 125.00);
insert into items values (2, 1015, 11, 'NRG', 6, 150.00);
insert into items values (1, 1016, 1, 'HRO', 1, 25.00);
insert into items values (2, 1016, 6, 'HSK', 2, 50.00);
insert into items values (1, 1017, 11, 'HRO', 3, 75.00);
insert into items values (2, 1017, 1, 'NRG', 4, 100.00);
insert into items values (1, 1018, 6, 'ANZ', 5, 125.00);
insert into items values (2, 1018, 11, 'NRG', 6, 150.00);
insert into items values (1, 1019, 1, 'HRO', 1, 25.00);
insert into items values (2, 1019, 6, 'HSK', 2, 50.00);
insert into items values (1, 1020, 11, 'HRO', 3, 75.00);
insert into items values (2, 1020, 1, 'NRG', 4, 100.00);
insert into items values (1, 1021, 6, 'ANZ', 5, 125.00);
insert into items values (2, 1021, 11, 'NRG', 6, 150.00);
insert into items values (1, 1022, 1, 'HRO', 1, 25.00);
insert into items values (2, 1022, 6, 'HSK', 2, 50.00);
insert into items values (1, 1023, 11, 'HRO', 3, 75.00);
insert into items values (2, 1023, 1, 'NRG', 4, 100.00);
insert into items values (1, 1024, 6, 'ANZ', 5, 125.00);
insert into items values (2, 1024, 11, 'NRG', 6, 150.00);
insert into items values (1, 1025, 1, 'HRO', 1, 25.00);
insert into items values (2, 1025, 6, 'HSK', 2, 50.00);
insert into items values (1, 1026, 11, 'HRO', 3, 75.00);
insert into items values (2, 1026, 1, 'NRG', 4, 100.00);
insert into items values (1, 1027, 6, 'ANZ', 5, 125.00);
insert into items values (2, 1027, 11, 'NRG', 6, 150.00);
insert into items values (1, 1028, 1, 'HRO', 1, 25.00);
insert into items values (2, 1028, 6, 'HSK', 2, 50.00);
insert into items values (1, 1029, 11, 'HRO', 3, 75.00);
insert into items values (2, 1029, 1, 'NRG', 4, 100.00);
insert into items values (1, 1030, 6, 'ANZ', 5, 125.00);
insert into items values (2, 1030, 11, 'NRG', 6, 150.00);
insert into call_type values ('B', 'billing error');
insert into call_type values ('D', 'damaged goods');
insert into call_type values ('I', 'incorrect merchandise sent');
insert into call_type values ('L', 'late shipment');
insert into call_type values ('O', 'other');
insert into cust_calls values (101, '2024-01-10 10:00', 'maryj', 'B', 'Called about order', '2024-01-10 11:00', 'Resolved');
insert into cust_calls values (102, '2024-02-11 10:04', 'maryj', 'D', 'Called about order', '2024-02-11 11:04', 'Resolved');
insert into cust_calls values (103, '2024-03-12 10:08', 'maryj', 'I', 'Called about order', '2024-03-12 11:08', 'Resolved');
insert into cust_calls values (104, '2024-04-13 10:12', 'maryj', 'L', 'Called about order', '2024-04-13 11:12', 'Resolved');
insert into cust_calls values (105, '2024-05-14 10:16', 'maryj', 'O', 'Called about order', '2024-05-14 11:16', 'Resolved');
insert into cust_calls values (106, '2024-06-15 10:20', 'maryj', 'B', 'Called about order', '2024-06-15 11:20', 'Resolved');
insert into cust_calls values (107, '2024-07-16 10:24', 'maryj', 'D', 'Called about order', '2024-07-16 11:24', 'Resolved');
insert into cust_calls values (108, '2024-08-17 10:28', 'maryj', 'I', 'Called about order', '2024-08-17 11:28', 'Resolved');
insert into cust_calls values (109, '2024-09-18 10:32', 'maryj', 'L', 'Called about order', '2024-09-18 11:32', 'Resolved');
insert into cust_calls values (110, '2024-01-19 10:36', 'maryj', 'O', 'Called about order', '2024-01-19 11:36', 'Resolved');
insert into cust_calls values (111, '2024-02-10 10:40', 'maryj', 'B', 'Called about order', '2024-02-10 11:40', 'Resolved');
insert into cust_calls values (112, '2024-03-11 10:44', 'maryj', 'D', 'Called about order', '2024-03-11 11:44', 'Resolved');
insert into warehouse (warehouse_name, city, state) values ('Amber depot', 'Lyon', 'AZ');
insert into warehouse (warehouse_name, city, state) values ('Birch depot', 'Graz', 'CA');
insert into warehouse (warehouse_name, city, state) values ('Cedar depot', 'Porto', 'CO');
insert into inventory values (1, 1, 'HRO', 0);
insert into inventory values (2, 2, 'HSK', 37);
insert into inventory values (3, 3, 'HRO', 74);
insert into inventory values (1, 4, 'HSK', 111);
insert into inventory values (2, 5, 'HRO', 148);
insert into inventory values (3, 6, 'HSK', 185);
insert into inventory values (1, 7, 'HRO', 222);
insert into inventory values (2, 8, 'HSK', 259);
insert into inventory values (3, 9, 'HRO', 296);
insert into inventory values (1, 10, 'HSK', 33);
insert into inventory values (2, 11, 'HRO', 70);
insert into inventory values (3, 12, 'HSK', 107);
insert into inventory values (1, 13, 'HRO', 144);
insert into inventory values (2, 14, 'HSK', 181);
insert into inventory values (3, 15, 'HRO', 218);
insert into inventory values (1, 1, 'NRG', 255);
insert into inventory values (2, 2, 'ANZ', 292);
insert into inventory values (3, 3, 'NRG', 29);
insert into inventory values (1, 4, 'ANZ', 66);
insert into inventory values (2, 5, 'NRG', 103);
insert into supplier (supplier_name, state) values ('Kestrel Supply', 'AZ');
insert into supplier (supplier_name, state) values ('Linden Supply', 'CA');
insert into supplier (supplier_name, state) values ('Maple Supply', 'CO');
insert into supplier (supplier_name, state) values ('Nectar Supply', 'FL');
insert into supplier_stock values (500, 1, 'HRO', 10.50);
insert into supplier_stock values (501, 2, 'HSK', 11.50);
insert into supplier_stock values (502, 3, 'HRO', 12.50);
insert into supplier_stock values (503, 4, 'HSK', 13.50);
insert into supplier_stock values (500, 5, 'HRO', 14.50);
insert into supplier_stock values (501, 6, 'HSK', 15.50);
insert into supplier_stock values (502, 7, 'HRO', 16.50);
insert into supplier_stock values (503, 8, 'HSK', 17.50);
insert into promotion (title, starts, ends) values ('Ember sale', '2024-03-01', '2024-03-28');
insert into promotion (title, starts, ends) values ('Fjord sale', '2024-04-01', '2024-04-28');
insert into promotion (title, starts, ends) values ('Granite sale', '2024-05-01', '2024-05-28');
insert into promo_item values (1, 1, 'HRO', 0.1);
insert into promo_item values (2, 2, 'HSK', 0.2);
insert into promo_item values (3, 3, 'HRO', 0.3);
insert into promo_item values (1, 4, 'HSK', 0.4);
insert into promo_item values (2, 5, 'HRO', 0.5);
insert into promo_item values (3, 6, 'HSK', 0.6);
insert into shipment (order_num, warehouse_num, shipped) values (1001, 1, '2024-01-15');
insert into shipment (order_num, warehouse_num, shipped) values (1002, 2, '2024-02-15');
insert into shipment (order_num, warehouse_num, shipped) values (1003, 3, '2024-03-15');
insert into shipment (order_num, warehouse_num, shipped) values (1004, 1, '2024-04-15');
insert into shipment (order_num, warehouse_num, shipped) values (1005, 2, '2024-05-15');
insert into shipment (order_num, warehouse_num, shipped) values (1006, 3, '2024-06-15');
insert into shipment (order_num, warehouse_num, shipped) values (1007, 1, '2024-07-15');
insert into shipment (order_num, warehouse_num, shipped) values (1008, 2, '2024-08-15');
insert into shipment (order_num, warehouse_num, shipped) values (1009, 3, '2024-09-15');
insert into shipment (order_num, warehouse_num, shipped) values (1010, 1, '2024-01-15');
insert into return_item (item_num, order_num, reason) values (1, 1001, 'wrong size');
insert into return_item (item_num, order_num, reason) values (1, 1002, 'wrong size');
insert into return_item (item_num, order_num, reason) values (1, 1003, 'wrong size');
insert into return_item (item_num, order_num, reason) values (1, 1004, 'wrong size');
-- Views.
create view custview (firstname, lastname, company, city) as
  select fname, lname, company, city from customer where city = 'Lyon' with check option;
create view someorders (custnum, ocustnum, newprice) as
  select orders.order_num, items.order_num, items.total_price * 1.5 from orders, items
  where orders.order_num = items.order_num and items.total_price > 100.00;
create view stock_value as
  select i.warehouse_num, sum(i.on_hand * s.unit_price) as total from inventory i, stock s
  where i.stock_num = s.stock_num and i.manu_code = s.manu_code group by i.warehouse_num;
create view open_calls as select customer_num, call_dtime, call_code from cust_calls where res_dtime is null;
-- Privileges: recorded, not enforced by the stand-in.
grant connect to public;
grant resource to informix;
grant select on customer to public;
grant select on orders to public;
grant select on items to public;
grant select on catalog to public;
grant select on "informix".manufact to public;
grant select, insert, update (ship_instruct, ship_date), delete on orders to maryj with grant option;
revoke delete on orders from maryj;
revoke all on catalog from public;
