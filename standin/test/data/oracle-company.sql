-- Human resources and order entry of one company: regions, countries, locations, departments, jobs,
-- employees and their job history; customers, warehouses, products, their stock, orders and order
-- items. Statements end with a semicolon at the end of a line, as the loader reads them; the schema is
-- the connected user's, HR.
/* Regions and countries come in one statement, as the schema of the connected user. */
CREATE SCHEMA AUTHORIZATION hr
  CREATE TABLE regions (
    region_id NUMBER CONSTRAINT region_id_nn NOT NULL,
    region_name VARCHAR2(25)
  )
  CREATE TABLE countries (
    country_id CHAR(2) CONSTRAINT country_id_nn NOT NULL,
    country_name VARCHAR2(40),
    region_id NUMBER,
    CONSTRAINT country_c_id_pk PRIMARY KEY (country_id)
  );
-- The key of regions over the unique index that is there already, as the product takes it.
CREATE UNIQUE INDEX reg_id_pk ON regions (region_id);
ALTER TABLE regions ADD (CONSTRAINT reg_id_pk PRIMARY KEY (region_id));
ALTER TABLE countries ADD (CONSTRAINT countr_reg_fk FOREIGN KEY (region_id) REFERENCES regions (region_id));
CREATE TABLE hr.locations (
  location_id NUMBER(4),
  street_address VARCHAR2(40),
  postal_code VARCHAR2(12),
  city VARCHAR2(30) CONSTRAINT loc_city_nn NOT NULL,
  state_province VARCHAR2(25),
  country_id CHAR(2)
);
CREATE UNIQUE INDEX loc_id_pk ON locations (location_id);
ALTER TABLE locations ADD (CONSTRAINT loc_id_pk PRIMARY KEY (location_id),
  CONSTRAINT loc_c_id_fk FOREIGN KEY (country_id) REFERENCES countries (country_id));
CREATE SEQUENCE locations_seq START WITH 1300 INCREMENT BY 100 MAXVALUE 9900 NOCACHE NOCYCLE;
CREATE TABLE departments (
  department_id NUMBER(4),
  department_name VARCHAR2(30) CONSTRAINT dept_name_nn NOT NULL,
  manager_id NUMBER(6),
  location_id NUMBER(4),
  CONSTRAINT dept_id_pk PRIMARY KEY (department_id) USING INDEX TABLESPACE users PCTFREE 10,
  CONSTRAINT dept_loc_fk FOREIGN KEY (location_id) REFERENCES locations (location_id)
);
CREATE SEQUENCE departments_seq START WITH 280 INCREMENT BY 10 MAXVALUE 9990 NOCACHE NOCYCLE;
CREATE TABLE jobs (
  job_id VARCHAR2(10),
  job_title VARCHAR2(35) CONSTRAINT job_title_nn NOT NULL,
  min_salary NUMBER(6),
  max_salary NUMBER(6),
  CONSTRAINT job_id_pk PRIMARY KEY (job_id) USING INDEX (CREATE UNIQUE INDEX job_id_ix ON jobs (job_id))
);
CREATE TABLE employees (
  employee_id NUMBER(6),
  first_name VARCHAR2(20),
  last_name VARCHAR2(25) CONSTRAINT emp_last_name_nn NOT NULL,
  email VARCHAR2(25) CONSTRAINT emp_email_nn NOT NULL,
  phone_number VARCHAR2(20),
  hire_date DATE CONSTRAINT emp_hire_date_nn NOT NULL,
  job_id VARCHAR2(10) CONSTRAINT emp_job_nn NOT NULL,
  salary NUMBER(8,2),
  commission_pct NUMBER(2,2),
  manager_id NUMBER(6),
  department_id NUMBER(4),
  CONSTRAINT emp_salary_min CHECK (salary > 0),
  CONSTRAINT emp_email_uk UNIQUE (email)
);
CREATE UNIQUE INDEX emp_emp_id_pk ON employees (employee_id);
ALTER TABLE employees ADD (CONSTRAINT emp_emp_id_pk PRIMARY KEY (employee_id),
  CONSTRAINT emp_dept_fk FOREIGN KEY (department_id) REFERENCES departments,
  CONSTRAINT emp_job_fk FOREIGN KEY (job_id) REFERENCES jobs (job_id),
  CONSTRAINT emp_manager_fk FOREIGN KEY (manager_id) REFERENCES employees);
ALTER TABLE departments ADD (CONSTRAINT dept_mgr_fk FOREIGN KEY (manager_id) REFERENCES employees (employee_id));
CREATE SEQUENCE employees_seq START WITH 207 INCREMENT BY 1 NOCACHE NOCYCLE;
CREATE TABLE job_history (
  employee_id NUMBER(6) CONSTRAINT jhist_employee_nn NOT NULL,
  start_date DATE CONSTRAINT jhist_start_date_nn NOT NULL,
  end_date DATE CONSTRAINT jhist_end_date_nn NOT NULL,
  job_id VARCHAR2(10) CONSTRAINT jhist_job_nn NOT NULL,
  department_id NUMBER(4),
  CONSTRAINT jhist_date_interval CHECK (end_date > start_date),
  CONSTRAINT jhist_emp_id_st_date_pk PRIMARY KEY (employee_id, start_date),
  CONSTRAINT jhist_job_fk FOREIGN KEY (job_id) REFERENCES jobs,
  CONSTRAINT jhist_emp_fk FOREIGN KEY (employee_id) REFERENCES employees,
  CONSTRAINT jhist_dept_fk FOREIGN KEY (department_id) REFERENCES departments
);
CREATE TABLE customers (
  customer_id NUMBER(6) CONSTRAINT customer_id_nn NOT NULL,
  cust_first_name VARCHAR2(20) CONSTRAINT cust_fname_nn NOT NULL,
  cust_last_name VARCHAR2(20) CONSTRAINT cust_lname_nn NOT NULL,
  nls_language VARCHAR2(3),
  credit_limit NUMBER(9,2),
  cust_email VARCHAR2(40),
  account_mgr_id NUMBER(6),
  CONSTRAINT customer_credit_limit_max CHECK (credit_limit <= 5000),
  CONSTRAINT customers_pk PRIMARY KEY (customer_id),
  CONSTRAINT customers_account_manager_fk FOREIGN KEY (account_mgr_id) REFERENCES employees (employee_id)
);
CREATE SEQUENCE customers_seq START WITH 1000 INCREMENT BY 1 NOCACHE NOCYCLE;
CREATE TABLE warehouses (
  warehouse_id NUMBER(3),
  warehouse_name VARCHAR2(35),
  location_id NUMBER(4),
  CONSTRAINT warehouses_pk PRIMARY KEY (warehouse_id),
  CONSTRAINT warehouses_location_fk FOREIGN KEY (location_id) REFERENCES locations (location_id)
);
CREATE TABLE categories (
  category_id NUMBER(2) CONSTRAINT categories_pk PRIMARY KEY,
  category_name VARCHAR2(50) CONSTRAINT category_name_nn NOT NULL,
  parent_category_id NUMBER(2) CONSTRAINT categories_parent_fk REFERENCES categories (category_id)
);
CREATE TABLE suppliers (
  supplier_id NUMBER(6) CONSTRAINT suppliers_pk PRIMARY KEY,
  supplier_name VARCHAR2(40) CONSTRAINT supplier_name_nn NOT NULL,
  country_id CHAR(2) CONSTRAINT suppliers_country_fk REFERENCES countries (country_id)
);
CREATE TABLE product_information (
  product_id NUMBER(6) CONSTRAINT product_information_pk PRIMARY KEY,
  product_name VARCHAR2(50),
  category_id NUMBER(2) CONSTRAINT product_category_fk REFERENCES categories,
  weight_class NUMBER(1),
  supplier_id NUMBER(6) CONSTRAINT product_supplier_fk REFERENCES suppliers,
  product_status VARCHAR2(20),
  list_price NUMBER(8,2),
  min_price NUMBER(8,2),
  CONSTRAINT product_status_lov CHECK (product_status IN ('orderable', 'planned', 'under development', 'obsolete')),
  CONSTRAINT product_price_min CHECK (min_price <= list_price)
);
CREATE TABLE product_descriptions (
  product_id NUMBER(6),
  language_id VARCHAR2(3),
  translated_name NVARCHAR2(50) CONSTRAINT translated_name_nn NOT NULL,
  translated_description NVARCHAR2(2000),
  CONSTRAINT product_descriptions_pk PRIMARY KEY (product_id, language_id),
  CONSTRAINT pd_product_id_fk FOREIGN KEY (product_id) REFERENCES product_information (product_id)
);
CREATE TABLE inventories (
  product_id NUMBER(6),
  warehouse_id NUMBER(3) CONSTRAINT inventory_warehouse_id_nn NOT NULL,
  quantity_on_hand NUMBER(8) CONSTRAINT inventory_qoh_nn NOT NULL,
  CONSTRAINT inventory_pk PRIMARY KEY (product_id, warehouse_id),
  CONSTRAINT inventories_warehouses_fk FOREIGN KEY (warehouse_id) REFERENCES warehouses (warehouse_id),
  CONSTRAINT inventories_product_id_fk FOREIGN KEY (product_id) REFERENCES product_information (product_id)
);
CREATE TABLE orders (
  order_id NUMBER(12),
  order_date DATE CONSTRAINT order_date_nn NOT NULL,
  order_mode VARCHAR2(8),
  customer_id NUMBER(6) CONSTRAINT order_customer_id_nn NOT NULL,
  order_status NUMBER(2),
  order_total NUMBER(8,2),
  sales_rep_id NUMBER(6),
  CONSTRAINT order_mode_lov CHECK (order_mode IN ('direct', 'online')),
  CONSTRAINT order_total_min CHECK (order_total >= 0),
  CONSTRAINT order_pk PRIMARY KEY (order_id),
  CONSTRAINT orders_sales_rep_fk FOREIGN KEY (sales_rep_id) REFERENCES employees (employee_id),
  CONSTRAINT orders_customer_id_fk FOREIGN KEY (customer_id) REFERENCES customers (customer_id)
);
CREATE SEQUENCE orders_seq START WITH 1000 INCREMENT BY 1 MINVALUE 1000 MAXVALUE 999999999999 NOCACHE NOCYCLE;
CREATE TABLE order_items (
  order_id NUMBER(12),
  line_item_id NUMBER(3) CONSTRAINT oi_line_item_id_nn NOT NULL,
  product_id NUMBER(6) CONSTRAINT oi_product_id_nn NOT NULL,
  unit_price NUMBER(8,2),
  quantity NUMBER(8),
  CONSTRAINT order_items_pk PRIMARY KEY (order_id, line_item_id),
  CONSTRAINT order_items_order_id_fk FOREIGN KEY (order_id) REFERENCES orders (order_id) ON DELETE CASCADE,
  CONSTRAINT order_items_product_id_fk FOREIGN KEY (product_id) REFERENCES product_information (product_id)
);
CREATE TABLE promotions (
  promo_id NUMBER(6) CONSTRAINT promo_id_pk PRIMARY KEY,
  promo_name VARCHAR2(20)
);
CREATE TABLE audit_log (
  log_id NUMBER(10) CONSTRAINT audit_log_pk PRIMARY KEY,
  table_name VARCHAR2(30) CONSTRAINT audit_table_nn NOT NULL,
  logged_at DATE DEFAULT SYSDATE,
  note VARCHAR2(200)
);
CREATE SEQUENCE audit_log_seq;
CREATE TABLE shipments (
  shipment_id NUMBER(10),
  order_id NUMBER(12) CONSTRAINT ship_order_nn NOT NULL,
  warehouse_id NUMBER(3),
  shipped_on DATE,
  CONSTRAINT shipments_pk PRIMARY KEY (shipment_id) USING INDEX,
  CONSTRAINT shipments_order_fk FOREIGN KEY (order_id) REFERENCES orders (order_id),
  CONSTRAINT shipments_warehouse_fk FOREIGN KEY (warehouse_id) REFERENCES warehouses
);
CREATE TABLE payments (
  payment_id NUMBER(10),
  order_id NUMBER(12),
  amount NUMBER(10,2) CONSTRAINT pay_amount_nn NOT NULL,
  paid_on DATE DEFAULT SYSDATE,
  CONSTRAINT pay_amount_min CHECK (amount > 0),
  CONSTRAINT payments_order_fk FOREIGN KEY (order_id) REFERENCES orders (order_id)
);
CREATE UNIQUE INDEX payments_uk ON payments (order_id, paid_on);
ALTER TABLE payments ADD (CONSTRAINT payments_pk PRIMARY KEY (payment_id), CONSTRAINT payments_uk UNIQUE (order_id, paid_on));
CREATE SEQUENCE payments_seq START WITH 1 INCREMENT BY 1 CACHE 20;
-- Indexes besides the keys.
CREATE INDEX emp_department_ix ON employees (department_id);
CREATE INDEX emp_job_ix ON employees (job_id);
CREATE INDEX emp_manager_ix ON employees (manager_id);
CREATE INDEX emp_name_ix ON employees (last_name, first_name);
CREATE INDEX dept_location_ix ON departments (location_id) TABLESPACE users;
CREATE INDEX jhist_job_ix ON job_history (job_id);
CREATE INDEX loc_city_ix ON locations (city) STORAGE (PCTINCREASE 0);
CREATE INDEX cust_account_manager_ix ON customers (account_mgr_id);
CREATE INDEX ord_customer_ix ON orders (customer_id);
CREATE INDEX item_product_ix ON order_items (product_id);
CREATE INDEX inv_product_ix ON inventories (product_id);
-- Comments on tables and columns.
COMMENT ON TABLE regions IS 'Regions of the world.';
COMMENT ON TABLE countries IS 'Countries, each in a region.';
COMMENT ON TABLE locations IS 'Addresses of the offices and warehouses.';
COMMENT ON TABLE departments IS 'Departments, each at a location.';
COMMENT ON TABLE jobs IS 'Jobs with their salary ranges.';
COMMENT ON TABLE employees IS 'Every employee, with a manager and a department.';
COMMENT ON TABLE job_history IS 'Jobs an employee held before the present one.';
COMMENT ON COLUMN employees.salary IS 'Monthly salary.';
COMMENT ON COLUMN employees.commission_pct IS 'Commission of sales staff.';
COMMENT ON COLUMN departments.manager_id IS 'The manager: an employee.';
COMMENT ON COLUMN hr.jobs.min_salary IS 'Lowest salary of the job.';
-- Data.
INSERT INTO regions VALUES (1, 'Europe');
INSERT INTO regions VALUES (2, 'Americas');
INSERT INTO regions VALUES (3, 'Asia');
INSERT INTO regions VALUES (4, 'Middle East and Africa');
INSERT INTO countries (country_id, country_name, region_id) VALUES ('AT', 'Austria', 1);
INSERT INTO countries (country_id, country_name, region_id) VALUES ('BE', 'Belgium', 1);
INSERT INTO countries (country_id, country_name, region_id) VALUES ('CH', 'Switzerland', 1);
INSERT INTO countries (country_id, country_name, region_id) VALUES ('CZ', 'Czechia', 1);
INSERT INTO countries (country_id, country_name, region_id) VALUES ('DE', 'Germany', 1);
INSERT INTO countries (country_id, country_name, region_id) VALUES ('FI', 'Finland', 1);
INSERT INTO countries (country_id, country_name, region_id) VALUES ('FR', 'France', 1);
INSERT INTO countries (country_id, country_name, region_id) VALUES ('HR', 'Croatia', 1);
INSERT INTO countries (country_id, country_name, region_id) VALUES ('IE', 'Ireland', 1);
INSERT INTO countries (country_id, country_name, region_id) VALUES ('PT', 'Portugal', 1);
INSERT INTO countries (country_id, country_name, region_id) VALUES ('US', 'United States of America', 2);
INSERT INTO countries (country_id, country_name, region_id) VALUES ('JP', 'Japan', 3);
INSERT INTO countries (country_id, country_name, region_id) VALUES ('EG', 'Egypt', 4);
INSERT INTO locations VALUES (locations_seq.NEXTVAL, '10 Amber Road', '01000', 'Lyon', NULL, 'FR');
INSERT INTO locations VALUES (locations_seq.NEXTVAL, '11 Birch Road', '01011', 'Graz', NULL, 'AT');
INSERT INTO locations VALUES (locations_seq.NEXTVAL, '12 Cedar Road', '01022', 'Porto', NULL, 'PT');
INSERT INTO locations VALUES (locations_seq.NEXTVAL, '13 Delta Road', '01033', 'Gent', NULL, 'BE');
INSERT INTO locations VALUES (locations_seq.NEXTVAL, '14 Ember Road', '01044', 'Turku', NULL, 'FI');
INSERT INTO locations VALUES (locations_seq.NEXTVAL, '15 Fjord Road', '01055', 'Brno', NULL, 'CZ');
INSERT INTO locations VALUES (locations_seq.NEXTVAL, '16 Granite Road', '01066', 'Split', NULL, 'HR');
INSERT INTO locations VALUES (locations_seq.NEXTVAL, '17 Harbor Road', '01077', 'Basel', NULL, 'CH');
INSERT INTO locations VALUES (locations_seq.NEXTVAL, '18 Iris Road', '01088', 'Kiel', NULL, 'DE');
INSERT INTO locations VALUES (locations_seq.NEXTVAL, '19 Juniper Road', '01099', 'Cork', NULL, 'IE');
INSERT INTO departments (department_id, department_name, manager_id, location_id) VALUES (departments_seq.NEXTVAL, 'Administration', NULL, 1300);
INSERT INTO departments (department_id, department_name, manager_id, location_id) VALUES (departments_seq.NEXTVAL, 'Marketing', NULL, 1400);
INSERT INTO departments (department_id, department_name, manager_id, location_id) VALUES (departments_seq.NEXTVAL, 'Purchasing', NULL, 1500);
INSERT INTO departments (department_id, department_name, manager_id, location_id) VALUES (departments_seq.NEXTVAL, 'Human Resources', NULL, 1600);
INSERT INTO departments (department_id, department_name, manager_id, location_id) VALUES (departments_seq.NEXTVAL, 'Shipping', NULL, 1700);
INSERT INTO departments (department_id, department_name, manager_id, location_id) VALUES (departments_seq.NEXTVAL, 'IT', NULL, 1800);
INSERT INTO departments (department_id, department_name, manager_id, location_id) VALUES (departments_seq.NEXTVAL, 'Public Relations', NULL, 1900);
INSERT INTO departments (department_id, department_name, manager_id, location_id) VALUES (departments_seq.NEXTVAL, 'Sales', NULL, 2000);
INSERT INTO departments (department_id, department_name, manager_id, location_id) VALUES (departments_seq.NEXTVAL, 'Executive', NULL, 2100);
INSERT INTO departments (department_id, department_name, manager_id, location_id) VALUES (departments_seq.NEXTVAL, 'Finance', NULL, 2200);
INSERT INTO jobs VALUES ('AD_PRES', 'President', 20000, 40000);
INSERT INTO jobs VALUES ('AD_VP', 'Administration Vice President', 15000, 30000);
INSERT INTO jobs VALUES ('AC_MGR', 'Accounting Manager', 8200, 16000);
INSERT INTO jobs VALUES ('SA_MAN', 'Sales Manager', 10000, 20000);
INSERT INTO jobs VALUES ('SA_REP', 'Sales Representative', 6000, 12000);
INSERT INTO jobs VALUES ('IT_PROG', 'Programmer', 4000, 10000);
INSERT INTO jobs VALUES ('ST_CLERK', 'Stock Clerk', 2000, 5000);
INSERT INTO jobs VALUES ('HR_REP', 'Human Resources Representative', 4000, 9000);
INSERT INTO employees VALUES (employees_seq.NEXTVAL, 'Anna', 'Abbott', 'AABBOTT0', '515.123.4000', TO_DATE('01-01-2010', 'DD-MM-YYYY'), 'AD_PRES', 20000, NULL, NULL, 280);
INSERT INTO employees VALUES (employees_seq.NEXTVAL, 'Bruno', 'Dorn', 'BDORN1', '515.123.4001', TO_DATE('02-02-2011', 'DD-MM-YYYY'), 'AC_MGR', 8210, NULL, 207, 290);
INSERT INTO employees VALUES (employees_seq.NEXTVAL, 'Carla', 'Gruber', 'CGRUBER2', '515.123.4002', TO_DATE('03-03-2012', 'DD-MM-YYYY'), 'SA_MAN', 10020, NULL, 207, 300);
INSERT INTO employees VALUES (employees_seq.NEXTVAL, 'Dmitri', 'Jansen', 'DJANSEN3', '515.123.4003', TO_DATE('04-04-2013', 'DD-MM-YYYY'), 'SA_REP', 6030, 0.2, 207, 310);
INSERT INTO employees VALUES (employees_seq.NEXTVAL, 'Elena', 'Moser', 'EMOSER4', '515.123.4004', TO_DATE('05-05-2014', 'DD-MM-YYYY'), 'IT_PROG', 4040, NULL, 207, 320);
INSERT INTO employees VALUES (employees_seq.NEXTVAL, 'Farid', 'Pohl', 'FPOHL5', '515.123.4005', TO_DATE('06-06-2015', 'DD-MM-YYYY'), 'ST_CLERK', 2050, NULL, 208, 330);
INSERT INTO employees VALUES (employees_seq.NEXTVAL, 'Greta', 'Stein', 'GSTEIN6', '515.123.4006', TO_DATE('07-07-2016', 'DD-MM-YYYY'), 'HR_REP', 4060, NULL, 208, 340);
INSERT INTO employees VALUES (employees_seq.NEXTVAL, 'Hugo', 'Brandt', 'HBRANDT7', '515.123.4007', TO_DATE('08-08-2017', 'DD-MM-YYYY'), 'AD_VP', 15070, NULL, 208, 350);
INSERT INTO employees VALUES (employees_seq.NEXTVAL, 'Ines', 'Eckert', 'IECKERT8', '515.123.4008', TO_DATE('09-09-2018', 'DD-MM-YYYY'), 'AC_MGR', 8280, NULL, 208, 360);
INSERT INTO employees VALUES (employees_seq.NEXTVAL, 'Jonas', 'Holm', 'JHOLM9', '515.123.4009', TO_DATE('10-10-2019', 'DD-MM-YYYY'), 'SA_MAN', 10090, NULL, 208, 370);
INSERT INTO employees VALUES (employees_seq.NEXTVAL, 'Kira', 'Keller', 'KKELLER10', '515.123.4010', TO_DATE('11-11-2020', 'DD-MM-YYYY'), 'SA_REP', 6100, 0.2, 208, 280);
INSERT INTO employees VALUES (employees_seq.NEXTVAL, 'Luca', 'Novak', 'LNOVAK11', '515.123.4011', TO_DATE('12-12-2021', 'DD-MM-YYYY'), 'IT_PROG', 4110, NULL, 208, 290);
INSERT INTO employees VALUES (employees_seq.NEXTVAL, 'Mara', 'Quast', 'MQUAST12', '515.123.4012', TO_DATE('13-01-2022', 'DD-MM-YYYY'), 'ST_CLERK', 2120, NULL, 208, 300);
INSERT INTO employees VALUES (employees_seq.NEXTVAL, 'Nils', 'Thiel', 'NTHIEL13', '515.123.4013', TO_DATE('14-02-2023', 'DD-MM-YYYY'), 'HR_REP', 4130, NULL, 208, 310);
INSERT INTO employees VALUES (employees_seq.NEXTVAL, 'Olga', 'Castell', 'OCASTELL14', '515.123.4014', TO_DATE('15-03-2010', 'DD-MM-YYYY'), 'AD_VP', 15140, NULL, 208, 320);
INSERT INTO employees VALUES (employees_seq.NEXTVAL, 'Pavel', 'Fiala', 'PFIALA15', '515.123.4015', TO_DATE('16-04-2011', 'DD-MM-YYYY'), 'AC_MGR', 8350, NULL, 208, 330);
INSERT INTO employees VALUES (employees_seq.NEXTVAL, 'Quinn', 'Ibsen', 'QIBSEN16', '515.123.4016', TO_DATE('17-05-2012', 'DD-MM-YYYY'), 'SA_MAN', 10160, NULL, 208, 340);
INSERT INTO employees VALUES (employees_seq.NEXTVAL, 'Rosa', 'Lund', 'RLUND17', '515.123.4017', TO_DATE('18-06-2013', 'DD-MM-YYYY'), 'SA_REP', 6170, 0.2, 208, 350);
INSERT INTO employees VALUES (employees_seq.NEXTVAL, 'Sven', 'Ortiz', 'SORTIZ18', '515.123.4018', TO_DATE('19-07-2014', 'DD-MM-YYYY'), 'IT_PROG', 4180, NULL, 208, 360);
INSERT INTO employees VALUES (employees_seq.NEXTVAL, 'Tara', 'Roth', 'TROTH19', '515.123.4019', TO_DATE('20-08-2015', 'DD-MM-YYYY'), 'ST_CLERK', 2190, NULL, 208, 370);
INSERT INTO employees VALUES (employees_seq.NEXTVAL, 'Anna', 'Abbott', 'AABBOTT20', '515.123.4020', TO_DATE('21-09-2016', 'DD-MM-YYYY'), 'HR_REP', 4200, NULL, 208, 280);
INSERT INTO employees VALUES (employees_seq.NEXTVAL, 'Bruno', 'Dorn', 'BDORN21', '515.123.4021', TO_DATE('22-10-2017', 'DD-MM-YYYY'), 'AD_VP', 15210, NULL, 208, 290);
INSERT INTO employees VALUES (employees_seq.NEXTVAL, 'Carla', 'Gruber', 'CGRUBER22', '515.123.4022', TO_DATE('23-11-2018', 'DD-MM-YYYY'), 'AC_MGR', 8420, NULL, 208, 300);
INSERT INTO employees VALUES (employees_seq.NEXTVAL, 'Dmitri', 'Jansen', 'DJANSEN23', '515.123.4023', TO_DATE('24-12-2019', 'DD-MM-YYYY'), 'SA_MAN', 10230, NULL, 208, 310);
INSERT INTO employees VALUES (employees_seq.NEXTVAL, 'Elena', 'Moser', 'EMOSER24', '515.123.4024', TO_DATE('25-01-2020', 'DD-MM-YYYY'), 'SA_REP', 6240, 0.2, 208, 320);
UPDATE departments SET manager_id = 207 WHERE department_id = 280;
UPDATE departments SET manager_id = 208 WHERE department_id = 290;
UPDATE departments SET manager_id = 209 WHERE department_id = 300;
UPDATE departments SET manager_id = 210 WHERE department_id = 310;
UPDATE departments SET manager_id = 211 WHERE department_id = 320;
UPDATE departments SET manager_id = 212 WHERE department_id = 330;
UPDATE departments SET manager_id = 213 WHERE department_id = 340;
UPDATE departments SET manager_id = 214 WHERE department_id = 350;
UPDATE departments SET manager_id = 215 WHERE department_id = 360;
UPDATE departments SET manager_id = 216 WHERE department_id = 370;
INSERT INTO job_history VALUES (209, TO_DATE('2010-01-01', 'YYYY-MM-DD'), TO_DATE('2014-06-01', 'YYYY-MM-DD'), 'IT_PROG', 280);
INSERT INTO job_history VALUES (210, TO_DATE('2010-01-02', 'YYYY-MM-DD'), TO_DATE('2014-06-02', 'YYYY-MM-DD'), 'ST_CLERK', 290);
INSERT INTO job_history VALUES (211, TO_DATE('2010-01-03', 'YYYY-MM-DD'), TO_DATE('2014-06-03', 'YYYY-MM-DD'), 'HR_REP', 300);
INSERT INTO job_history VALUES (212, TO_DATE('2010-01-04', 'YYYY-MM-DD'), TO_DATE('2014-06-04', 'YYYY-MM-DD'), 'IT_PROG', 310);
INSERT INTO job_history VALUES (213, TO_DATE('2010-01-05', 'YYYY-MM-DD'), TO_DATE('2014-06-05', 'YYYY-MM-DD'), 'ST_CLERK', 320);
INSERT INTO job_history VALUES (214, TO_DATE('2010-01-06', 'YYYY-MM-DD'), TO_DATE('2014-06-06', 'YYYY-MM-DD'), 'HR_REP', 330);
INSERT INTO customers VALUES (customers_seq.NEXTVAL, 'Elena', 'Abbott', 'us', 500, 'elena@example.com', 207);
INSERT INTO customers VALUES (customers_seq.NEXTVAL, 'Farid', 'Brandt', 'de', 700, 'farid@example.com', 208);
INSERT INTO customers VALUES (customers_seq.NEXTVAL, 'Greta', 'Castell', 'fr', 900, 'greta@example.com', 209);
INSERT INTO customers VALUES (customers_seq.NEXTVAL, 'Hugo', 'Dorn', 'it', 1100, 'hugo@example.com', 210);
INSERT INTO customers VALUES (customers_seq.NEXTVAL, 'Ines', 'Eckert', 'us', 1300, 'ines@example.com', 211);
INSERT INTO customers VALUES (customers_seq.NEXTVAL, 'Jonas', 'Fiala', 'de', 1500, 'jonas@example.com', 207);
INSERT INTO customers VALUES (customers_seq.NEXTVAL, 'Kira', 'Gruber', 'fr', 1700, 'kira@example.com', 208);
INSERT INTO customers VALUES (customers_seq.NEXTVAL, 'Luca', 'Holm', 'it', 1900, 'luca@example.com', 209);
INSERT INTO customers VALUES (customers_seq.NEXTVAL, 'Mara', 'Ibsen', 'us', 2100, 'mara@example.com', 210);
INSERT INTO customers VALUES (customers_seq.NEXTVAL, 'Nils', 'Jansen', 'de', 2300, 'nils@example.com', 211);
INSERT INTO customers VALUES (customers_seq.NEXTVAL, 'Olga', 'Keller', 'fr', 2500, 'olga@example.com', 207);
INSERT INTO customers VALUES (customers_seq.NEXTVAL, 'Pavel', 'Lund', 'it', 2700, 'pavel@example.com', 208);
INSERT INTO customers VALUES (customers_seq.NEXTVAL, 'Quinn', 'Moser', 'us', 2900, 'quinn@example.com', 209);
INSERT INTO customers VALUES (customers_seq.NEXTVAL, 'Rosa', 'Novak', 'de', 3100, 'rosa@example.com', 210);
INSERT INTO customers VALUES (customers_seq.NEXTVAL, 'Sven', 'Ortiz', 'fr', 3300, 'sven@example.com', 211);
INSERT INTO customers VALUES (customers_seq.NEXTVAL, 'Tara', 'Pohl', 'it', 3500, 'tara@example.com', 207);
INSERT INTO customers VALUES (customers_seq.NEXTVAL, 'Anna', 'Quast', 'us', 3700, 'anna@example.com', 208);
INSERT INTO customers VALUES (customers_seq.NEXTVAL, 'Bruno', 'Roth', 'de', 3900, 'bruno@example.com', 209);
INSERT INTO customers VALUES (customers_seq.NEXTVAL, 'Carla', 'Stein', 'fr', 4100, 'carla@example.com', 210);
INSERT INTO customers VALUES (customers_seq.NEXTVAL, 'Dmitri', 'Thiel', 'it', 4300, 'dmitri@example.com', 211);
INSERT INTO warehouses VALUES (1, 'Lyon Warehouse', 1300);
INSERT INTO warehouses VALUES (2, 'Graz Warehouse', 1400);
INSERT INTO warehouses VALUES (3, 'Porto Warehouse', 1500);
INSERT INTO warehouses VALUES (4, 'Gent Warehouse', 1600);
INSERT INTO warehouses VALUES (5, 'Turku Warehouse', 1700);
INSERT INTO categories VALUES (10, 'hardware', NULL);
INSERT INTO categories VALUES (11, 'monitors', 10);
INSERT INTO categories VALUES (12, 'printers', 10);
INSERT INTO categories VALUES (20, 'software', NULL);
INSERT INTO categories VALUES (21, 'office suites', 20);
INSERT INTO categories VALUES (22, 'tools', 20);
INSERT INTO suppliers VALUES (100, 'Granite Components', 'AT');
INSERT INTO suppliers VALUES (101, 'Harbor Components', 'BE');
INSERT INTO suppliers VALUES (102, 'Iris Components', 'CH');
INSERT INTO suppliers VALUES (103, 'Juniper Components', 'CZ');
INSERT INTO suppliers VALUES (104, 'Kestrel Components', 'DE');
INSERT INTO suppliers VALUES (105, 'Linden Components', 'FI');
INSERT INTO product_information VALUES (3000, 'Amber hardware 0', 10, 1, 100, 'orderable', 50, 40);
INSERT INTO product_information VALUES (3001, 'Birch monitors 1', 11, 2, 101, 'planned', 90, 80);
INSERT INTO product_information VALUES (3002, 'Cedar printers 2', 12, 3, 102, 'under development', 130, 120);
INSERT INTO product_information VALUES (3003, 'Delta software 3', 20, 4, 103, 'obsolete', 170, 160);
INSERT INTO product_information VALUES (3004, 'Ember office suites 4', 21, 5, 104, 'orderable', 210, 200);
INSERT INTO product_information VALUES (3005, 'Fjord tools 5', 22, 1, 105, 'planned', 250, 240);
INSERT INTO product_information VALUES (3006, 'Granite hardware 6', 10, 2, 100, 'under development', 290, 280);
INSERT INTO product_information VALUES (3007, 'Harbor monitors 7', 11, 3, 101, 'obsolete', 330, 320);
INSERT INTO product_information VALUES (3008, 'Iris printers 8', 12, 4, 102, 'orderable', 370, 360);
INSERT INTO product_information VALUES (3009, 'Juniper software 9', 20, 5, 103, 'planned', 410, 400);
INSERT INTO product_information VALUES (3010, 'Kestrel office suites 10', 21, 1, 104, 'under development', 450, 440);
INSERT INTO product_information VALUES (3011, 'Linden tools 11', 22, 2, 105, 'obsolete', 490, 480);
INSERT INTO product_information VALUES (3012, 'Maple hardware 12', 10, 3, 100, 'orderable', 530, 520);
INSERT INTO product_information VALUES (3013, 'Nectar monitors 13', 11, 4, 101, 'planned', 570, 560);
INSERT INTO product_information VALUES (3014, 'Orchid printers 14', 12, 5, 102, 'under development', 610, 600);
INSERT INTO product_information VALUES (3015, 'Pine software 15', 20, 1, 103, 'obsolete', 650, 640);
INSERT INTO product_information VALUES (3016, 'Quartz office suites 16', 21, 2, 104, 'orderable', 690, 680);
INSERT INTO product_information VALUES (3017, 'Rowan tools 17', 22, 3, 105, 'planned', 730, 720);
INSERT INTO product_information VALUES (3018, 'Sage hardware 18', 10, 4, 100, 'under development', 770, 760);
INSERT INTO product_information VALUES (3019, 'Tundra monitors 19', 11, 5, 101, 'obsolete', 810, 800);
INSERT INTO product_information VALUES (3020, 'Amber printers 20', 12, 1, 102, 'orderable', 850, 840);
INSERT INTO product_information VALUES (3021, 'Birch software 21', 20, 2, 103, 'planned', 890, 880);
INSERT INTO product_information VALUES (3022, 'Cedar office suites 22', 21, 3, 104, 'under development', 930, 920);
INSERT INTO product_information VALUES (3023, 'Delta tools 23', 22, 4, 105, 'obsolete', 970, 960);
INSERT INTO product_descriptions VALUES (3000, 'US', N'Amber', N'A hardwar');
INSERT INTO product_descriptions VALUES (3001, 'D', N'Birch', N'A monitor');
INSERT INTO product_descriptions VALUES (3002, 'F', N'Cedar', N'A printer');
INSERT INTO product_descriptions VALUES (3003, 'US', N'Delta', N'A softwar');
INSERT INTO product_descriptions VALUES (3004, 'D', N'Ember', N'A office suite');
INSERT INTO product_descriptions VALUES (3005, 'F', N'Fjord', N'A tool');
INSERT INTO product_descriptions VALUES (3006, 'US', N'Granite', N'A hardwar');
INSERT INTO product_descriptions VALUES (3007, 'D', N'Harbor', N'A monitor');
INSERT INTO product_descriptions VALUES (3008, 'F', N'Iris', N'A printer');
INSERT INTO product_descriptions VALUES (3009, 'US', N'Juniper', N'A softwar');
INSERT INTO product_descriptions VALUES (3010, 'D', N'Kestrel', N'A office suite');
INSERT INTO product_descriptions VALUES (3011, 'F', N'Linden', N'A tool');
INSERT INTO inventories VALUES (3000, 1, 0);
INSERT INTO inventories VALUES (3001, 2, 53);
INSERT INTO inventories VALUES (3002, 3, 106);
INSERT INTO inventories VALUES (3003, 4, 159);
INSERT INTO inventories VALUES (3004, 5, 212);
INSERT INTO inventories VALUES (3005, 1, 265);
INSERT INTO inventories VALUES (3006, 2, 318);
INSERT INTO inventories VALUES (3007, 3, 371);
INSERT INTO inventories VALUES (3008, 4, 24);
INSERT INTO inventories VALUES (3009, 5, 77);
INSERT INTO inventories VALUES (3010, 1, 130);
INSERT INTO inventories VALUES (3011, 2, 183);
INSERT INTO inventories VALUES (3012, 3, 236);
INSERT INTO inventories VALUES (3013, 4, 289);
INSERT INTO inventories VALUES (3014, 5, 342);
INSERT INTO inventories VALUES (3015, 1, 395);
INSERT INTO inventories VALUES (3016, 2, 48);
INSERT INTO inventories VALUES (3017, 3, 101);
INSERT INTO inventories VALUES (3018, 4, 154);
INSERT INTO inventories VALUES (3019, 5, 207);
INSERT INTO inventories VALUES (3020, 1, 260);
INSERT INTO inventories VALUES (3021, 2, 313);
INSERT INTO inventories VALUES (3022, 3, 366);
INSERT INTO inventories VALUES (3023, 4, 19);
INSERT INTO inventories VALUES (3000, 2, 72);
INSERT INTO inventories VALUES (3001, 3, 125);
INSERT INTO inventories VALUES (3002, 4, 178);
INSERT INTO inventories VALUES (3003, 5, 231);
INSERT INTO inventories VALUES (3004, 1, 284);
INSERT INTO inventories VALUES (3005, 2, 337);
INSERT INTO orders VALUES (orders_seq.NEXTVAL, TO_DATE('2024-01-01', 'YYYY-MM-DD'), 'direct', 1000, 0, 100.00, 211);
INSERT INTO orders VALUES (orders_seq.NEXTVAL, TO_DATE('2024-02-02', 'YYYY-MM-DD'), 'online', 1001, 1, 137.00, 212);
INSERT INTO orders VALUES (orders_seq.NEXTVAL, TO_DATE('2024-03-03', 'YYYY-MM-DD'), 'direct', 1002, 2, 174.00, 213);
INSERT INTO orders VALUES (orders_seq.NEXTVAL, TO_DATE('2024-04-04', 'YYYY-MM-DD'), 'online', 1003, 3, 211.00, 214);
INSERT INTO orders VALUES (orders_seq.NEXTVAL, TO_DATE('2024-05-05', 'YYYY-MM-DD'), 'direct', 1004, 4, 248.00, 215);
INSERT INTO orders VALUES (orders_seq.NEXTVAL, TO_DATE('2024-06-06', 'YYYY-MM-DD'), 'online', 1005, 5, 285.00, 211);
INSERT INTO orders VALUES (orders_seq.NEXTVAL, TO_DATE('2024-07-07', 'YYYY-MM-DD'), 'direct', 1006, 6, 322.00, 212);
INSERT INTO orders VALUES (orders_seq.NEXTVAL, TO_DATE('2024-08-08', 'YYYY-MM-DD'), 'online', 1007, 7, 359.00, 213);
INSERT INTO orders VALUES (orders_seq.NEXTVAL, TO_DATE('2024-09-09', 'YYYY-MM-DD'), 'direct', 1008, 8, 396.00, 214);
INSERT INTO orders VALUES (orders_seq.NEXTVAL, TO_DATE('2024-10-10', 'YYYY-MM-DD'), 'online', 1009, 9, 433.00, 215);
INSERT INTO orders VALUES (orders_seq.NEXTVAL, TO_DATE('2024-11-11', 'YYYY-MM-DD'), 'direct', 1010, 0, 470.00, 211);
INSERT INTO orders VALUES (orders_seq.NEXTVAL, TO_DATE('2024-12-12', 'YYYY-MM-DD'), 'online', 1011, 1, 507.00, 212);
INSERT INTO orders VALUES (orders_seq.NEXTVAL, TO_DATE('2024-01-13', 'YYYY-MM-DD'), 'direct', 1012, 2, 544.00, 213);
INSERT INTO orders VALUES (orders_seq.NEXTVAL, TO_DATE('2024-02-14', 'YYYY-MM-DD'), 'online', 1013, 3, 581.00, 214);
INSERT INTO orders VALUES (orders_seq.NEXTVAL, TO_DATE('2024-03-15', 'YYYY-MM-DD'), 'direct', 1014, 4, 618.00, 215);
INSERT INTO orders VALUES (orders_seq.NEXTVAL, TO_DATE('2024-04-16', 'YYYY-MM-DD'), 'online', 1015, 5, 655.00, 211);
INSERT INTO orders VALUES (orders_seq.NEXTVAL, TO_DATE('2024-05-17', 'YYYY-MM-DD'), 'direct', 1016, 6, 692.00, 212);
INSERT INTO orders VALUES (orders_seq.NEXTVAL, TO_DATE('2024-06-18', 'YYYY-MM-DD'), 'online', 1017, 7, 729.00, 213);
INSERT INTO orders VALUES (orders_seq.NEXTVAL, TO_DATE('2024-07-19', 'YYYY-MM-DD'), 'direct', 1018, 8, 766.00, 214);
INSERT INTO orders VALUES (orders_seq.NEXTVAL, TO_DATE('2024-08-20', 'YYYY-MM-DD'), 'online', 1019, 9, 803.00, 215);
INSERT INTO orders VALUES (orders_seq.NEXTVAL, TO_DATE('2024-09-21', 'YYYY-MM-DD'), 'direct', 1000, 0, 840.00, 211);
INSERT INTO orders VALUES (orders_seq.NEXTVAL, TO_DATE('2024-10-22', 'YYYY-MM-DD'), 'online', 1001, 1, 877.00, 212);
INSERT INTO orders VALUES (orders_seq.NEXTVAL, TO_DATE('2024-11-23', 'YYYY-MM-DD'), 'direct', 1002, 2, 914.00, 213);
INSERT INTO orders VALUES (orders_seq.NEXTVAL, TO_DATE('2024-12-24', 'YYYY-MM-DD'), 'online', 1003, 3, 951.00, 214);
INSERT INTO orders VALUES (orders_seq.NEXTVAL, TO_DATE('2024-01-25', 'YYYY-MM-DD'), 'direct', 1004, 4, 988.00, 215);
INSERT INTO order_items VALUES (1000, 1, 3000, 50.00, 1);
INSERT INTO order_items VALUES (1000, 2, 3007, 51.00, 2);
INSERT INTO order_items VALUES (1001, 1, 3014, 52.00, 3);
INSERT INTO order_items VALUES (1001, 2, 3021, 53.00, 4);
INSERT INTO order_items VALUES (1002, 1, 3004, 54.00, 5);
INSERT INTO order_items VALUES (1002, 2, 3011, 55.00, 6);
INSERT INTO order_items VALUES (1003, 1, 3018, 56.00, 7);
INSERT INTO order_items VALUES (1003, 2, 3001, 57.00, 8);
INSERT INTO order_items VALUES (1004, 1, 3008, 58.00, 9);
INSERT INTO order_items VALUES (1004, 2, 3015, 59.00, 1);
INSERT INTO order_items VALUES (1005, 1, 3022, 60.00, 2);
INSERT INTO order_items VALUES (1005, 2, 3005, 61.00, 3);
INSERT INTO order_items VALUES (1006, 1, 3012, 62.00, 4);
INSERT INTO order_items VALUES (1006, 2, 3019, 63.00, 5);
INSERT INTO order_items VALUES (1007, 1, 3002, 64.00, 6);
INSERT INTO order_items VALUES (1007, 2, 3009, 65.00, 7);
INSERT INTO order_items VALUES (1008, 1, 3016, 66.00, 8);
INSERT INTO order_items VALUES (1008, 2, 3023, 67.00, 9);
INSERT INTO order_items VALUES (1009, 1, 3006, 68.00, 1);
INSERT INTO order_items VALUES (1009, 2, 3013, 69.00, 2);
INSERT INTO order_items VALUES (1010, 1, 3020, 70.00, 3);
INSERT INTO order_items VALUES (1010, 2, 3003, 71.00, 4);
INSERT INTO order_items VALUES (1011, 1, 3010, 72.00, 5);
INSERT INTO order_items VALUES (1011, 2, 3017, 73.00, 6);
INSERT INTO order_items VALUES (1012, 1, 3000, 74.00, 7);
INSERT INTO order_items VALUES (1012, 2, 3007, 75.00, 8);
INSERT INTO order_items VALUES (1013, 1, 3014, 76.00, 9);
INSERT INTO order_items VALUES (1013, 2, 3021, 77.00, 1);
INSERT INTO order_items VALUES (1014, 1, 3004, 78.00, 2);
INSERT INTO order_items VALUES (1014, 2, 3011, 79.00, 3);
INSERT INTO order_items VALUES (1015, 1, 3018, 80.00, 4);
INSERT INTO order_items VALUES (1015, 2, 3001, 81.00, 5);
INSERT INTO order_items VALUES (1016, 1, 3008, 82.00, 6);
INSERT INTO order_items VALUES (1016, 2, 3015, 83.00, 7);
INSERT INTO order_items VALUES (1017, 1, 3022, 84.00, 8);
INSERT INTO order_items VALUES (1017, 2, 3005, 85.00, 9);
INSERT INTO order_items VALUES (1018, 1, 3012, 86.00, 1);
INSERT INTO order_items VALUES (1018, 2, 3019, 87.00, 2);
INSERT INTO order_items VALUES (1019, 1, 3002, 88.00, 3);
INSERT INTO order_items VALUES (1019, 2, 3009, 89.00, 4);
INSERT INTO order_items VALUES (1020, 1, 3016, 90.00, 5);
INSERT INTO order_items VALUES (1020, 2, 3023, 91.00, 6);
INSERT INTO order_items VALUES (1021, 1, 3006, 92.00, 7);
INSERT INTO order_items VALUES (1021, 2, 3013, 93.00, 8);
INSERT INTO order_items VALUES (1022, 1, 3020, 94.00, 9);
INSERT INTO order_items VALUES (1022, 2, 3003, 95.00, 1);
INSERT INTO order_items VALUES (1023, 1, 3010, 96.00, 2);
INSERT INTO order_items VALUES (1023, 2, 3017, 97.00, 3);
INSERT INTO order_items VALUES (1024, 1, 3000, 98.00, 4);
INSERT INTO order_items VALUES (1024, 2, 3007, 99.00, 5);
INSERT INTO promotions VALUES (1, 'Amber offer');
INSERT INTO promotions VALUES (2, 'Birch offer');
INSERT INTO promotions VALUES (3, 'Cedar offer');
INSERT INTO promotions VALUES (4, 'Delta offer');
INSERT INTO audit_log (log_id, table_name, note) VALUES (audit_log_seq.NEXTVAL, 'regions', 'loaded');
INSERT INTO audit_log (log_id, table_name, note) VALUES (audit_log_seq.NEXTVAL, 'countries', 'loaded');
INSERT INTO audit_log (log_id, table_name, note) VALUES (audit_log_seq.NEXTVAL, 'employees', 'loaded');
INSERT INTO audit_log (log_id, table_name, note) VALUES (audit_log_seq.NEXTVAL, 'orders', 'loaded');
INSERT INTO audit_log (log_id, table_name, note) SELECT audit_log_seq.NEXTVAL + 100, 'jobs', 'again' FROM dual;
INSERT INTO shipments VALUES (1, 1000, 1, TO_DATE('2024-01-20', 'YYYY-MM-DD'));
INSERT INTO shipments VALUES (2, 1001, 2, TO_DATE('2024-02-20', 'YYYY-MM-DD'));
INSERT INTO shipments VALUES (3, 1002, 3, TO_DATE('2024-03-20', 'YYYY-MM-DD'));
INSERT INTO shipments VALUES (4, 1003, 4, TO_DATE('2024-04-20', 'YYYY-MM-DD'));
INSERT INTO shipments VALUES (5, 1004, 5, TO_DATE('2024-05-20', 'YYYY-MM-DD'));
INSERT INTO shipments VALUES (6, 1005, 1, TO_DATE('2024-06-20', 'YYYY-MM-DD'));
INSERT INTO shipments VALUES (7, 1006, 2, TO_DATE('2024-07-20', 'YYYY-MM-DD'));
INSERT INTO shipments VALUES (8, 1007, 3, TO_DATE('2024-08-20', 'YYYY-MM-DD'));
INSERT INTO shipments VALUES (9, 1008, 4, TO_DATE('2024-09-20', 'YYYY-MM-DD'));
INSERT INTO shipments VALUES (10, 1009, 5, TO_DATE('2024-10-20', 'YYYY-MM-DD'));
INSERT INTO shipments VALUES (11, 1010, 1, TO_DATE('2024-11-20', 'YYYY-MM-DD'));
INSERT INTO shipments VALUES (12, 1011, 2, TO_DATE('2024-12-20', 'YYYY-MM-DD'));
INSERT INTO payments (payment_id, order_id, amount, paid_on) VALUES (payments_seq.NEXTVAL, 1000, 100.00, TO_DATE('2024-01-25', 'YYYY-MM-DD'));
INSERT INTO payments (payment_id, order_id, amount, paid_on) VALUES (payments_seq.NEXTVAL, 1001, 137.00, TO_DATE('2024-02-25', 'YYYY-MM-DD'));
INSERT INTO payments (payment_id, order_id, amount, paid_on) VALUES (payments_seq.NEXTVAL, 1002, 174.00, TO_DATE('2024-03-25', 'YYYY-MM-DD'));
INSERT INTO payments (payment_id, order_id, amount, paid_on) VALUES (payments_seq.NEXTVAL, 1003, 211.00, TO_DATE('2024-04-25', 'YYYY-MM-DD'));
INSERT INTO payments (payment_id, order_id, amount, paid_on) VALUES (payments_seq.NEXTVAL, 1004, 248.00, TO_DATE('2024-05-25', 'YYYY-MM-DD'));
INSERT INTO payments (payment_id, order_id, amount, paid_on) VALUES (payments_seq.NEXTVAL, 1005, 285.00, TO_DATE('2024-06-25', 'YYYY-MM-DD'));
INSERT INTO payments (payment_id, order_id, amount, paid_on) VALUES (payments_seq.NEXTVAL, 1006, 322.00, TO_DATE('2024-07-25', 'YYYY-MM-DD'));
INSERT INTO payments (payment_id, order_id, amount, paid_on) VALUES (payments_seq.NEXTVAL, 1007, 359.00, TO_DATE('2024-08-25', 'YYYY-MM-DD'));
INSERT INTO payments (payment_id, order_id, amount, paid_on) VALUES (payments_seq.NEXTVAL, 1008, 396.00, TO_DATE('2024-09-25', 'YYYY-MM-DD'));
INSERT INTO payments (payment_id, order_id, amount, paid_on) VALUES (payments_seq.NEXTVAL, 1009, 433.00, TO_DATE('2024-10-25', 'YYYY-MM-DD'));
INSERT INTO payments (payment_id, order_id, amount, paid_on) VALUES (payments_seq.NEXTVAL, 1010, 470.00, TO_DATE('2024-11-25', 'YYYY-MM-DD'));
INSERT INTO payments (payment_id, order_id, amount, paid_on) VALUES (payments_seq.NEXTVAL, 1011, 507.00, TO_DATE('2024-12-25', 'YYYY-MM-DD'));
-- Views.
CREATE OR REPLACE VIEW emp_details_view
  (employee_id, job_id, manager_id, department_id, location_id, country_id, first_name, last_name, salary,
   department_name, job_title, city, country_name, region_name)
AS SELECT e.employee_id, e.job_id, e.manager_id, e.department_id, d.location_id, l.country_id, e.first_name,
  e.last_name, e.salary, d.department_name, j.job_title, l.city, c.country_name, r.region_name
FROM employees e, departments d, jobs j, locations l, countries c, regions r
WHERE e.department_id = d.department_id AND d.location_id = l.location_id AND l.country_id = c.country_id
  AND c.region_id = r.region_id AND j.job_id = e.job_id
WITH READ ONLY;
CREATE OR REPLACE VIEW sales_staff AS
SELECT employee_id, last_name, job_id FROM employees WHERE job_id = 'SA_REP'
WITH CHECK OPTION CONSTRAINT sales_staff_cnst;
CREATE VIEW dept_summary AS
SELECT d.department_name, COUNT(e.employee_id) AS staff FROM departments d, employees e
WHERE e.department_id (+) = d.department_id GROUP BY d.department_name;
CREATE VIEW product_stock AS
SELECT p.product_name, i.warehouse_id, i.quantity_on_hand FROM product_information p, inventories i
WHERE i.product_id = p.product_id;
CREATE OR REPLACE VIEW customer_orders AS
SELECT c.customer_id, c.cust_last_name, o.order_id, o.order_total FROM customers c, orders o
WHERE o.customer_id = c.customer_id;
CREATE OR REPLACE VIEW customer_orders AS
SELECT c.customer_id, c.cust_last_name, o.order_id, o.order_total, o.order_date FROM customers c, orders o
WHERE o.customer_id = c.customer_id WITH READ ONLY;
-- Privileges: recorded, not enforced by the stand-in.
GRANT CREATE SESSION, CREATE TABLE TO oe;
GRANT SELECT ON employees TO oe;
GRANT SELECT ON departments TO oe;
GRANT SELECT ON locations TO oe;
GRANT SELECT ON jobs TO oe;
GRANT SELECT ON countries TO oe;
GRANT SELECT ON regions TO oe;
GRANT REFERENCES ON employees TO oe WITH GRANT OPTION;
GRANT SELECT, INSERT, UPDATE ON orders TO PUBLIC;
REVOKE INSERT ON orders FROM PUBLIC;
COMMIT;
