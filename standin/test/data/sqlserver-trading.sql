/*
 * A trading company: regions and territories, employees, suppliers and their products, customers,
 * orders with their lines, invoices and payments, and the warehouses that stock the products.
 * Loaded batch by batch: each batch ends with a GO line.
 */
-- Views first, then the tables that others refer to last.
IF OBJECT_ID(N'dbo.[Product List]', 'V') IS NOT NULL DROP VIEW dbo.[Product List]
GO
IF EXISTS (SELECT * FROM sys.objects WHERE name = N'CustomerOrderCounts' AND type = N'V') DROP VIEW [CustomerOrderCounts]
GO
IF OBJECT_ID(N'dbo.[OrderTotals]', 'V') IS NOT NULL DROP VIEW dbo.[OrderTotals]
GO
IF EXISTS (SELECT * FROM sys.objects WHERE name = N'LowStock' AND type = N'V') DROP VIEW [LowStock]
GO
IF OBJECT_ID(N'dbo.[SupplierProducts]', 'V') IS NOT NULL DROP VIEW dbo.[SupplierProducts]
GO
IF EXISTS (SELECT * FROM sysobjects WHERE id = object_id(N'[dbo].[AuditNotes]') AND type = 'U') DROP TABLE [dbo].[AuditNotes]
GO
IF OBJECT_ID('dbo.[ProductReviews]') IS NOT NULL DROP TABLE dbo.[ProductReviews]
GO
IF EXISTS (SELECT * FROM sys.objects WHERE name = N'PriceChanges' AND type = N'U') DROP TABLE [PriceChanges]
GO
IF EXISTS (SELECT * FROM dbo.sysobjects WHERE id = OBJECT_ID(N'[dbo].[StockLevels]') AND OBJECTPROPERTY(id, N'IsUserTable') = 1)
DROP TABLE [dbo].[StockLevels]
GO
IF OBJECT_ID('dbo.[Warehouses]') IS NOT NULL DROP TABLE dbo.[Warehouses]
GO
IF EXISTS (SELECT * FROM sys.objects WHERE name = N'Payments' AND type = N'U') DROP TABLE [Payments]
GO
IF EXISTS (SELECT * FROM sysobjects WHERE id = object_id(N'[dbo].[Invoices]') AND type = 'U') DROP TABLE [dbo].[Invoices]
GO
IF OBJECT_ID('dbo.[Order Details]') IS NOT NULL DROP TABLE dbo.[Order Details]
GO
IF EXISTS (SELECT * FROM sys.objects WHERE name = N'Orders' AND type = N'U') DROP TABLE [Orders]
GO
IF EXISTS (SELECT * FROM dbo.sysobjects WHERE id = OBJECT_ID(N'[dbo].[Shippers]') AND OBJECTPROPERTY(id, N'IsUserTable') = 1)
DROP TABLE [dbo].[Shippers]
GO
IF OBJECT_ID('dbo.[CustomerGroupMembers]') IS NOT NULL DROP TABLE dbo.[CustomerGroupMembers]
GO
IF EXISTS (SELECT * FROM sys.objects WHERE name = N'Customers' AND type = N'U') DROP TABLE [Customers]
GO
IF EXISTS (SELECT * FROM sysobjects WHERE id = object_id(N'[dbo].[CustomerGroups]') AND type = 'U') DROP TABLE [dbo].[CustomerGroups]
GO
IF OBJECT_ID('dbo.[Products]') IS NOT NULL DROP TABLE dbo.[Products]
GO
IF EXISTS (SELECT * FROM sys.objects WHERE name = N'Suppliers' AND type = N'U') DROP TABLE [Suppliers]
GO
IF EXISTS (SELECT * FROM dbo.sysobjects WHERE id = OBJECT_ID(N'[dbo].[Categories]') AND OBJECTPROPERTY(id, N'IsUserTable') = 1)
DROP TABLE [dbo].[Categories]
GO
IF OBJECT_ID('dbo.[EmployeeTerritories]') IS NOT NULL DROP TABLE dbo.[EmployeeTerritories]
GO
IF EXISTS (SELECT * FROM sys.objects WHERE name = N'Employees' AND type = N'U') DROP TABLE [Employees]
GO
IF EXISTS (SELECT * FROM sysobjects WHERE id = object_id(N'[dbo].[Territories]') AND type = 'U') DROP TABLE [dbo].[Territories]
GO
IF OBJECT_ID('dbo.[Regions]') IS NOT NULL DROP TABLE dbo.[Regions]
GO
-- The tables.
CREATE TABLE Regions (
  RegionID int NOT NULL CONSTRAINT PK_Regions PRIMARY KEY NONCLUSTERED,
  RegionDescription nchar(50) NOT NULL
)
GO
CREATE TABLE Territories (
  TerritoryID nvarchar(20) NOT NULL,
  TerritoryDescription nchar(50) NOT NULL,
  RegionID int NOT NULL,
  CONSTRAINT PK_Territories PRIMARY KEY NONCLUSTERED (TerritoryID),
  CONSTRAINT FK_Territories_Regions FOREIGN KEY (RegionID) REFERENCES Regions (RegionID)
)
GO
CREATE TABLE Employees (
  EmployeeID int IDENTITY (1, 1) NOT NULL,
  LastName nvarchar(20) NOT NULL,
  FirstName nvarchar(10) NOT NULL,
  Title nvarchar(30) NULL,
  BirthDate datetime NULL,
  HireDate datetime NULL,
  City nvarchar(15) NULL,
  Country nvarchar(15) NULL,
  ReportsTo int NULL,
  CONSTRAINT PK_Employees PRIMARY KEY CLUSTERED (EmployeeID),
  CONSTRAINT FK_Employees_Employees FOREIGN KEY (ReportsTo) REFERENCES dbo.Employees (EmployeeID),
  CONSTRAINT CK_Birthdate CHECK (BirthDate < HireDate)
)
GO
CREATE TABLE EmployeeTerritories (
  EmployeeID int NOT NULL,
  TerritoryID nvarchar(20) NOT NULL,
  CONSTRAINT PK_EmployeeTerritories PRIMARY KEY NONCLUSTERED (EmployeeID, TerritoryID),
  CONSTRAINT FK_EmployeeTerritories_Employees FOREIGN KEY (EmployeeID) REFERENCES Employees (EmployeeID),
  CONSTRAINT FK_EmployeeTerritories_Territories FOREIGN KEY (TerritoryID) REFERENCES Territories (TerritoryID)
)
GO
CREATE TABLE Categories (
  CategoryID int IDENTITY (1, 1) NOT NULL CONSTRAINT PK_Categories PRIMARY KEY,
  CategoryName nvarchar(15) NOT NULL,
  Description ntext NULL
)
GO
CREATE TABLE Suppliers (
  SupplierID int IDENTITY (1, 1) NOT NULL,
  CompanyName nvarchar(40) NOT NULL,
  ContactName nvarchar(30) NULL,
  City nvarchar(15) NULL,
  Country nvarchar(15) NULL,
  Phone nvarchar(24) NULL,
  CONSTRAINT PK_Suppliers PRIMARY KEY CLUSTERED (SupplierID)
)
GO
CREATE TABLE Products (
  ProductID int IDENTITY (1, 1) NOT NULL,
  ProductName nvarchar(40) NOT NULL,
  SupplierID int NULL,
  CategoryID int NULL,
  QuantityPerUnit nvarchar(20) NULL,
  UnitPrice money NULL CONSTRAINT DF_Products_UnitPrice DEFAULT (0),
  UnitsInStock smallint NULL CONSTRAINT DF_Products_UnitsInStock DEFAULT (0),
  Discontinued bit NOT NULL CONSTRAINT DF_Products_Discontinued DEFAULT (0),
  CONSTRAINT PK_Products PRIMARY KEY CLUSTERED (ProductID),
  CONSTRAINT FK_Products_Categories FOREIGN KEY (CategoryID) REFERENCES dbo.Categories (CategoryID),
  CONSTRAINT FK_Products_Suppliers FOREIGN KEY (SupplierID) REFERENCES dbo.Suppliers (SupplierID),
  CONSTRAINT CK_Products_UnitPrice CHECK (UnitPrice >= 0),
  CONSTRAINT CK_UnitsInStock CHECK (UnitsInStock >= 0)
)
GO
CREATE TABLE CustomerGroups (
  GroupID nchar(10) NOT NULL CONSTRAINT PK_CustomerGroups PRIMARY KEY NONCLUSTERED,
  GroupDesc ntext NULL
)
GO
CREATE TABLE Customers (
  CustomerID nchar(5) NOT NULL,
  CompanyName nvarchar(40) NOT NULL,
  ContactName nvarchar(30) NULL,
  City nvarchar(15) NULL,
  Country nvarchar(15) NULL,
  Phone nvarchar(24) NULL,
  CONSTRAINT PK_Customers PRIMARY KEY CLUSTERED (CustomerID)
)
GO
CREATE TABLE CustomerGroupMembers (
  CustomerID nchar(5) NOT NULL,
  GroupID nchar(10) NOT NULL,
  CONSTRAINT PK_CustomerGroupMembers PRIMARY KEY NONCLUSTERED (CustomerID, GroupID),
  CONSTRAINT FK_CustomerGroupMembers_Customers FOREIGN KEY (CustomerID) REFERENCES Customers (CustomerID),
  CONSTRAINT FK_CustomerGroupMembers_Groups FOREIGN KEY (GroupID) REFERENCES CustomerGroups (GroupID)
)
GO
CREATE TABLE Shippers (
  ShipperID int IDENTITY (1, 1) NOT NULL,
  CompanyName nvarchar(40) NOT NULL,
  Phone nvarchar(24) NULL,
  CONSTRAINT PK_Shippers PRIMARY KEY CLUSTERED (ShipperID)
)
GO
CREATE TABLE Orders (
  OrderID int IDENTITY (10248, 1) NOT NULL,
  CustomerID nchar(5) NULL,
  EmployeeID int NULL,
  OrderDate datetime NULL CONSTRAINT DF_Orders_OrderDate DEFAULT (getdate()),
  ShipVia int NULL,
  Freight money NULL CONSTRAINT DF_Orders_Freight DEFAULT (0),
  ShipCity nvarchar(15) NULL,
  ShipCountry nvarchar(15) NULL,
  CONSTRAINT PK_Orders PRIMARY KEY CLUSTERED (OrderID),
  CONSTRAINT FK_Orders_Customers FOREIGN KEY (CustomerID) REFERENCES dbo.Customers (CustomerID),
  CONSTRAINT FK_Orders_Employees FOREIGN KEY (EmployeeID) REFERENCES dbo.Employees (EmployeeID),
  CONSTRAINT FK_Orders_Shippers FOREIGN KEY (ShipVia) REFERENCES dbo.Shippers (ShipperID)
)
GO
CREATE TABLE [Order Details] (
  OrderID int NOT NULL,
  ProductID int NOT NULL,
  UnitPrice money NOT NULL CONSTRAINT DF_Order_Details_UnitPrice DEFAULT (0),
  Quantity smallint NOT NULL CONSTRAINT DF_Order_Details_Quantity DEFAULT (1),
  Discount real NOT NULL CONSTRAINT DF_Order_Details_Discount DEFAULT (0),
  CONSTRAINT PK_Order_Details PRIMARY KEY CLUSTERED (OrderID, ProductID),
  CONSTRAINT FK_Order_Details_Orders FOREIGN KEY (OrderID) REFERENCES dbo.Orders (OrderID),
  CONSTRAINT FK_Order_Details_Products FOREIGN KEY (ProductID) REFERENCES dbo.Products (ProductID),
  CONSTRAINT CK_Discount CHECK (Discount >= 0 AND Discount <= 1),
  CONSTRAINT CK_Quantity CHECK (Quantity > 0),
  CONSTRAINT CK_UnitPrice CHECK (UnitPrice >= 0)
)
GO
CREATE TABLE Invoices (
  InvoiceID int IDENTITY (1, 1) NOT NULL CONSTRAINT PK_Invoices PRIMARY KEY,
  OrderID int NOT NULL CONSTRAINT UQ_Invoices_Order UNIQUE,
  InvoiceDate datetime NOT NULL,
  Amount money NOT NULL
)
GO
CREATE TABLE Payments (
  PaymentID int IDENTITY (1, 1) NOT NULL CONSTRAINT PK_Payments PRIMARY KEY,
  InvoiceID int NOT NULL,
  PaidOn datetime NOT NULL,
  Amount money NOT NULL CONSTRAINT CK_Payments_Amount CHECK (Amount > 0)
)
GO
CREATE TABLE Warehouses (
  WarehouseID int IDENTITY (1, 1) NOT NULL CONSTRAINT PK_Warehouses PRIMARY KEY,
  WarehouseName nvarchar(30) NOT NULL CONSTRAINT UQ_Warehouses_Name UNIQUE,
  City nvarchar(15) NULL
)
GO
CREATE TABLE StockLevels (
  WarehouseID int NOT NULL,
  ProductID int NOT NULL,
  Quantity int NOT NULL CONSTRAINT CK_StockLevels_Quantity CHECK (Quantity >= 0),
  CONSTRAINT PK_StockLevels PRIMARY KEY (WarehouseID, ProductID),
  CONSTRAINT FK_StockLevels_Warehouses FOREIGN KEY (WarehouseID) REFERENCES Warehouses (WarehouseID),
  CONSTRAINT FK_StockLevels_Products FOREIGN KEY (ProductID) REFERENCES Products (ProductID)
)
GO
CREATE TABLE PriceChanges (
  ChangeID int IDENTITY (1, 1) NOT NULL CONSTRAINT PK_PriceChanges PRIMARY KEY,
  ProductID int NOT NULL CONSTRAINT FK_PriceChanges_Products REFERENCES Products (ProductID),
  ChangedOn datetime NOT NULL CONSTRAINT DF_PriceChanges_ChangedOn DEFAULT (getdate()),
  OldPrice money NULL,
  NewPrice money NOT NULL
)
GO
CREATE TABLE ProductReviews (
  ReviewID int IDENTITY (1, 1) NOT NULL CONSTRAINT PK_ProductReviews PRIMARY KEY,
  ProductID int NOT NULL CONSTRAINT FK_ProductReviews_Products REFERENCES Products (ProductID),
  CustomerID nchar(5) NOT NULL CONSTRAINT FK_ProductReviews_Customers REFERENCES Customers (CustomerID),
  Rating tinyint NOT NULL CONSTRAINT CK_ProductReviews_Rating CHECK (Rating BETWEEN 1 AND 5),
  Comment nvarchar(200) NULL
)
GO
CREATE TABLE AuditNotes (
  NoteID int IDENTITY (100, 10) NOT NULL CONSTRAINT PK_AuditNotes PRIMARY KEY,
  TableName nvarchar(128) NOT NULL,
  Note nvarchar(400) NULL,
  CreatedAt datetime NOT NULL CONSTRAINT DF_AuditNotes_CreatedAt DEFAULT (getdate())
)
GO
-- Indexes besides the keys.
CREATE INDEX IX_Territories_Region ON Territories (RegionID)
GO
CREATE NONCLUSTERED INDEX IX_Employees_LastName ON dbo.Employees (LastName) ON [PRIMARY]
GO
CREATE INDEX IX_Employees_City ON Employees (City, Country)
GO
CREATE UNIQUE NONCLUSTERED INDEX IX_Categories_Name ON Categories (CategoryName)
GO
CREATE INDEX IX_Suppliers_Country ON Suppliers (Country)
GO
CREATE INDEX IX_Products_Supplier ON Products (SupplierID)
GO
CREATE INDEX IX_Products_Category ON Products (CategoryID)
GO
CREATE INDEX IX_Products_Name ON Products (ProductName)
GO
CREATE INDEX IX_Customers_City ON Customers (City)
GO
CREATE INDEX IX_Orders_Customer ON Orders (CustomerID)
GO
CREATE INDEX IX_Orders_Employee ON Orders (EmployeeID)
GO
CREATE INDEX IX_Orders_OrderDate ON Orders (OrderDate DESC)
GO
CREATE INDEX IX_Order_Details_Product ON [Order Details] (ProductID)
GO
CREATE INDEX IX_Payments_Invoice ON Payments (InvoiceID)
GO
-- Regions, territories.
INSERT INTO Regions (RegionID, RegionDescription) VALUES (1, N'Eastern')
GO
INSERT INTO Regions (RegionID, RegionDescription) VALUES (2, N'Western')
GO
INSERT INTO Regions (RegionID, RegionDescription) VALUES (3, N'Northern')
GO
INSERT INTO Regions (RegionID, RegionDescription) VALUES (4, N'Southern')
GO
INSERT INTO Territories VALUES (N'01000', N'Lyon', 1)
GO
INSERT INTO Territories VALUES (N'01037', N'Graz', 2)
GO
INSERT INTO Territories VALUES (N'01074', N'Porto', 3)
GO
INSERT INTO Territories VALUES (N'01111', N'Gent', 4)
GO
INSERT INTO Territories VALUES (N'01148', N'Turku', 1)
GO
INSERT INTO Territories VALUES (N'01185', N'Brno', 2)
GO
INSERT INTO Territories VALUES (N'01222', N'Split', 3)
GO
INSERT INTO Territories VALUES (N'01259', N'Basel', 4)
GO
INSERT INTO Territories VALUES (N'01296', N'Kiel', 1)
GO
INSERT INTO Territories VALUES (N'01333', N'Cork', 2)
GO
-- Employees keep their numbers: IDENTITY_INSERT is on while they are loaded.
SET IDENTITY_INSERT Employees ON
GO
INSERT INTO Employees (EmployeeID, LastName, FirstName, Title, BirthDate, HireDate, City, Country, ReportsTo) VALUES (1, N'Abbott', N'Anna', N'Sales Manager', '1960-01-10', '2010-01-01', N'Lyon', N'FR', NULL)
GO
INSERT INTO Employees (EmployeeID, LastName, FirstName, Title, BirthDate, HireDate, City, Country, ReportsTo) VALUES (2, N'Brandt', N'Bruno', N'Sales Manager', '1961-02-11', '2011-02-02', N'Graz', N'AT', 1)
GO
INSERT INTO Employees (EmployeeID, LastName, FirstName, Title, BirthDate, HireDate, City, Country, ReportsTo) VALUES (3, N'Castell', N'Carla', N'Sales Representative', '1962-03-12', '2012-03-03', N'Porto', N'PT', 1)
GO
INSERT INTO Employees (EmployeeID, LastName, FirstName, Title, BirthDate, HireDate, City, Country, ReportsTo) VALUES (4, N'Dorn', N'Dmitri', N'Sales Representative', '1963-04-13', '2013-04-04', N'Gent', N'BE', 1)
GO
INSERT INTO Employees (EmployeeID, LastName, FirstName, Title, BirthDate, HireDate, City, Country, ReportsTo) VALUES (5, N'Eckert', N'Elena', N'Sales Representative', '1964-05-14', '2014-05-05', N'Turku', N'FI', 2)
GO
INSERT INTO Employees (EmployeeID, LastName, FirstName, Title, BirthDate, HireDate, City, Country, ReportsTo) VALUES (6, N'Fiala', N'Farid', N'Sales Representative', '1965-06-15', '2015-06-06', N'Brno', N'CZ', 2)
GO
INSERT INTO Employees (EmployeeID, LastName, FirstName, Title, BirthDate, HireDate, City, Country, ReportsTo) VALUES (7, N'Gruber', N'Greta', N'Sales Representative', '1966-07-16', '2016-07-07', N'Split', N'HR', 2)
GO
INSERT INTO Employees (EmployeeID, LastName, FirstName, Title, BirthDate, HireDate, City, Country, ReportsTo) VALUES (8, N'Holm', N'Hugo', N'Sales Representative', '1967-08-17', '2017-08-08', N'Basel', N'CH', 2)
GO
INSERT INTO Employees (EmployeeID, LastName, FirstName, Title, BirthDate, HireDate, City, Country, ReportsTo) VALUES (9, N'Ibsen', N'Ines', N'Sales Representative', '1968-09-18', '2018-09-09', N'Kiel', N'DE', 2)
GO
SET IDENTITY_INSERT Employees OFF
GO
INSERT INTO EmployeeTerritories VALUES (1, N'01000')
GO
INSERT INTO EmployeeTerritories VALUES (2, N'01037')
GO
INSERT INTO EmployeeTerritories VALUES (3, N'01074')
GO
INSERT INTO EmployeeTerritories VALUES (4, N'01111')
GO
INSERT INTO EmployeeTerritories VALUES (5, N'01148')
GO
INSERT INTO EmployeeTerritories VALUES (6, N'01185')
GO
INSERT INTO EmployeeTerritories VALUES (7, N'01222')
GO
INSERT INTO EmployeeTerritories VALUES (8, N'01259')
GO
INSERT INTO EmployeeTerritories VALUES (9, N'01296')
GO
INSERT INTO EmployeeTerritories VALUES (1, N'01333')
GO
INSERT INTO EmployeeTerritories VALUES (2, N'01000')
GO
INSERT INTO EmployeeTerritories VALUES (3, N'01111')
GO
SET IDENTITY_INSERT Categories ON
GO
INSERT INTO Categories (CategoryID, CategoryName, Description) VALUES (1, N'Beverages', N'Beverages and the like')
GO
INSERT INTO Categories (CategoryID, CategoryName, Description) VALUES (2, N'Condiments', N'Condiments and the like')
GO
INSERT INTO Categories (CategoryID, CategoryName, Description) VALUES (3, N'Bakery', N'Bakery and the like')
GO
INSERT INTO Categories (CategoryID, CategoryName, Description) VALUES (4, N'Dairy', N'Dairy and the like')
GO
INSERT INTO Categories (CategoryID, CategoryName, Description) VALUES (5, N'Grains', N'Grains and the like')
GO
INSERT INTO Categories (CategoryID, CategoryName, Description) VALUES (6, N'Produce', N'Produce and the like')
GO
INSERT INTO Categories (CategoryID, CategoryName, Description) VALUES (7, N'Seafood', N'Seafood and the like')
GO
INSERT INTO Categories (CategoryID, CategoryName, Description) VALUES (8, N'Confections', N'Confections and the like')
GO
SET IDENTITY_INSERT Categories OFF
GO
-- Suppliers and products take the numbers the table gives them.
INSERT INTO Suppliers (CompanyName, ContactName, City, Country, Phone) VALUES (N'Amber Trading', N'Anna Jansen', N'Lyon', N'FR', '(01) 555-0100')
GO
INSERT INTO Suppliers (CompanyName, ContactName, City, Country, Phone) VALUES (N'Birch Trading', N'Bruno Ibsen', N'Graz', N'AT', '(02) 555-0101')
GO
INSERT INTO Suppliers (CompanyName, ContactName, City, Country, Phone) VALUES (N'Cedar Trading', N'Carla Holm', N'Porto', N'PT', '(03) 555-0102')
GO
INSERT INTO Suppliers (CompanyName, ContactName, City, Country, Phone) VALUES (N'Delta Trading', N'Dmitri Gruber', N'Gent', N'BE', '(04) 555-0103')
GO
INSERT INTO Suppliers (CompanyName, ContactName, City, Country, Phone) VALUES (N'Ember Trading', N'Elena Fiala', N'Turku', N'FI', '(05) 555-0104')
GO
INSERT INTO Suppliers (CompanyName, ContactName, City, Country, Phone) VALUES (N'Fjord Trading', N'Farid Eckert', N'Brno', N'CZ', '(06) 555-0105')
GO
INSERT INTO Suppliers (CompanyName, ContactName, City, Country, Phone) VALUES (N'Granite Trading', N'Greta Dorn', N'Split', N'HR', '(07) 555-0106')
GO
INSERT INTO Suppliers (CompanyName, ContactName, City, Country, Phone) VALUES (N'Harbor Trading', N'Hugo Castell', N'Basel', N'CH', '(08) 555-0107')
GO
INSERT INTO Suppliers (CompanyName, ContactName, City, Country, Phone) VALUES (N'Iris Trading', N'Ines Brandt', N'Kiel', N'DE', '(09) 555-0108')
GO
INSERT INTO Suppliers (CompanyName, ContactName, City, Country, Phone) VALUES (N'Juniper Trading', N'Jonas Abbott', N'Cork', N'IE', '(010) 555-0109')
GO
INSERT INTO Products (ProductName, SupplierID, CategoryID, QuantityPerUnit, UnitPrice, UnitsInStock, Discontinued) VALUES (N'Amber Beverages', 1, 1, N'10 boxes', 5.00, 0, 0)
GO
INSERT INTO Products (ProductName, SupplierID, CategoryID, QuantityPerUnit, UnitPrice, UnitsInStock, Discontinued) VALUES (N'Birch Condiments', 2, 2, N'11 boxes', 8.07, 13, 0)
GO
INSERT INTO Products (ProductName, SupplierID, CategoryID, QuantityPerUnit, UnitPrice, UnitsInStock, Discontinued) VALUES (N'Cedar Bakery', 3, 3, N'12 boxes', 11.14, 26, 0)
GO
INSERT INTO Products (ProductName, SupplierID, CategoryID, QuantityPerUnit, UnitPrice, UnitsInStock, Discontinued) VALUES (N'Delta Dairy', 4, 4, N'13 boxes', 14.21, 39, 0)
GO
INSERT INTO Products (ProductName, SupplierID, CategoryID, QuantityPerUnit, UnitPrice, UnitsInStock, Discontinued) VALUES (N'Ember Grains', 5, 5, N'14 boxes', 17.28, 52, 0)
GO
INSERT INTO Products (ProductName, SupplierID, CategoryID, QuantityPerUnit, UnitPrice, UnitsInStock, Discontinued) VALUES (N'Fjord Produce', 6, 6, N'15 boxes', 20.35, 65, 0)
GO
INSERT INTO Products (ProductName, SupplierID, CategoryID, QuantityPerUnit, UnitPrice, UnitsInStock, Discontinued) VALUES (N'Granite Seafood', 7, 7, N'16 boxes', 23.42, 78, 0)
GO
INSERT INTO Products (ProductName, SupplierID, CategoryID, QuantityPerUnit, UnitPrice, UnitsInStock, Discontinued) VALUES (N'Harbor Confections', 8, 8, N'17 boxes', 26.49, 1, 0)
GO
INSERT INTO Products (ProductName, SupplierID, CategoryID, QuantityPerUnit, UnitPrice, UnitsInStock, Discontinued) VALUES (N'Iris Beverages', 9, 1, N'18 boxes', 29.56, 14, 0)
GO
INSERT INTO Products (ProductName, SupplierID, CategoryID, QuantityPerUnit, UnitPrice, UnitsInStock, Discontinued) VALUES (N'Juniper Condiments', 10, 2, N'19 boxes', 32.63, 27, 0)
GO
INSERT INTO Products (ProductName, SupplierID, CategoryID, QuantityPerUnit, UnitPrice, UnitsInStock, Discontinued) VALUES (N'Kestrel Bakery', 1, 3, N'20 boxes', 35.70, 40, 1)
GO
INSERT INTO Products (ProductName, SupplierID, CategoryID, QuantityPerUnit, UnitPrice, UnitsInStock, Discontinued) VALUES (N'Linden Dairy', 2, 4, N'21 boxes', 38.77, 53, 0)
GO
INSERT INTO Products (ProductName, SupplierID, CategoryID, QuantityPerUnit, UnitPrice, UnitsInStock, Discontinued) VALUES (N'Maple Grains', 3, 5, N'22 boxes', 41.84, 66, 0)
GO
INSERT INTO Products (ProductName, SupplierID, CategoryID, QuantityPerUnit, UnitPrice, UnitsInStock, Discontinued) VALUES (N'Nectar Produce', 4, 6, N'23 boxes', 44.91, 79, 0)
GO
INSERT INTO Products (ProductName, SupplierID, CategoryID, QuantityPerUnit, UnitPrice, UnitsInStock, Discontinued) VALUES (N'Orchid Seafood', 5, 7, N'24 boxes', 47.98, 2, 0)
GO
INSERT INTO Products (ProductName, SupplierID, CategoryID, QuantityPerUnit, UnitPrice, UnitsInStock, Discontinued) VALUES (N'Pine Confections', 6, 8, N'25 boxes', 50.05, 15, 0)
GO
INSERT INTO Products (ProductName, SupplierID, CategoryID, QuantityPerUnit, UnitPrice, UnitsInStock, Discontinued) VALUES (N'Quartz Beverages', 7, 1, N'26 boxes', 53.12, 28, 0)
GO
INSERT INTO Products (ProductName, SupplierID, CategoryID, QuantityPerUnit, UnitPrice, UnitsInStock, Discontinued) VALUES (N'Rowan Condiments', 8, 2, N'27 boxes', 56.19, 41, 0)
GO
INSERT INTO Products (ProductName, SupplierID, CategoryID, QuantityPerUnit, UnitPrice, UnitsInStock, Discontinued) VALUES (N'Sage Bakery', 9, 3, N'28 boxes', 59.26, 54, 0)
GO
INSERT INTO Products (ProductName, SupplierID, CategoryID, QuantityPerUnit, UnitPrice, UnitsInStock, Discontinued) VALUES (N'Tundra Dairy', 10, 4, N'29 boxes', 62.33, 67, 0)
GO
INSERT INTO Products (ProductName, SupplierID, CategoryID, QuantityPerUnit, UnitPrice, UnitsInStock, Discontinued) VALUES (N'Amber Grains', 1, 5, N'30 boxes', 65.40, 80, 0)
GO
INSERT INTO Products (ProductName, SupplierID, CategoryID, QuantityPerUnit, UnitPrice, UnitsInStock, Discontinued) VALUES (N'Birch Produce', 2, 6, N'31 boxes', 68.47, 3, 1)
GO
INSERT INTO Products (ProductName, SupplierID, CategoryID, QuantityPerUnit, UnitPrice, UnitsInStock, Discontinued) VALUES (N'Cedar Seafood', 3, 7, N'32 boxes', 71.54, 16, 0)
GO
INSERT INTO Products (ProductName, SupplierID, CategoryID, QuantityPerUnit, UnitPrice, UnitsInStock, Discontinued) VALUES (N'Delta Confections', 4, 8, N'33 boxes', 74.61, 29, 0)
GO
INSERT INTO Products (ProductName, SupplierID, CategoryID, QuantityPerUnit, UnitPrice, UnitsInStock, Discontinued) VALUES (N'Ember Beverages', 5, 1, N'34 boxes', 77.68, 42, 0)
GO
INSERT INTO Products (ProductName, SupplierID, CategoryID, QuantityPerUnit, UnitPrice, UnitsInStock, Discontinued) VALUES (N'Fjord Condiments', 6, 2, N'35 boxes', 80.75, 55, 0)
GO
INSERT INTO Products (ProductName, SupplierID, CategoryID, QuantityPerUnit, UnitPrice, UnitsInStock, Discontinued) VALUES (N'Granite Bakery', 7, 3, N'36 boxes', 83.82, 68, 0)
GO
INSERT INTO Products (ProductName, SupplierID, CategoryID, QuantityPerUnit, UnitPrice, UnitsInStock, Discontinued) VALUES (N'Harbor Dairy', 8, 4, N'37 boxes', 86.89, 81, 0)
GO
INSERT INTO Products (ProductName, SupplierID, CategoryID, QuantityPerUnit, UnitPrice, UnitsInStock, Discontinued) VALUES (N'Iris Grains', 9, 5, N'38 boxes', 89.96, 4, 0)
GO
INSERT INTO Products (ProductName, SupplierID, CategoryID, QuantityPerUnit, UnitPrice, UnitsInStock, Discontinued) VALUES (N'Juniper Produce', 10, 6, N'39 boxes', 92.03, 17, 0)
GO
INSERT INTO CustomerGroups VALUES (N'RETAIL', N'retail customers')
GO
INSERT INTO CustomerGroups VALUES (N'WHOLESALE', N'wholesale customers')
GO
INSERT INTO CustomerGroups VALUES (N'ONLINE', N'online customers')
GO
INSERT INTO Customers (CustomerID, CompanyName, ContactName, City, Country, Phone) VALUES (N'ABBAN', N'Abbott Delta', N'Anna Abbott', N'Lyon', N'FR', '01-55000')
GO
INSERT INTO Customers (CustomerID, CompanyName, ContactName, City, Country, Phone) VALUES (N'BRABR', N'Brandt Ember', N'Bruno Brandt', N'Graz', N'AT', '02-55001')
GO
INSERT INTO Customers (CustomerID, CompanyName, ContactName, City, Country, Phone) VALUES (N'CASCA', N'Castell Fjord', N'Carla Castell', N'Porto', N'PT', '03-55002')
GO
INSERT INTO Customers (CustomerID, CompanyName, ContactName, City, Country, Phone) VALUES (N'DORDM', N'Dorn Granite', N'Dmitri Dorn', N'Gent', N'BE', '04-55003')
GO
INSERT INTO Customers (CustomerID, CompanyName, ContactName, City, Country, Phone) VALUES (N'ECKEL', N'Eckert Harbor', N'Elena Eckert', N'Turku', N'FI', '05-55004')
GO
INSERT INTO Customers (CustomerID, CompanyName, ContactName, City, Country, Phone) VALUES (N'FIAFA', N'Fiala Iris', N'Farid Fiala', N'Brno', N'CZ', '06-55005')
GO
INSERT INTO Customers (CustomerID, CompanyName, ContactName, City, Country, Phone) VALUES (N'GRUGR', N'Gruber Juniper', N'Greta Gruber', N'Split', N'HR', '07-55006')
GO
INSERT INTO Customers (CustomerID, CompanyName, ContactName, City, Country, Phone) VALUES (N'HOLHU', N'Holm Kestrel', N'Hugo Holm', N'Basel', N'CH', '08-55007')
GO
INSERT INTO Customers (CustomerID, CompanyName, ContactName, City, Country, Phone) VALUES (N'IBSIN', N'Ibsen Linden', N'Ines Ibsen', N'Kiel', N'DE', '09-55008')
GO
INSERT INTO Customers (CustomerID, CompanyName, ContactName, City, Country, Phone) VALUES (N'JANJO', N'Jansen Maple', N'Jonas Jansen', N'Cork', N'IE', '01-55009')
GO
INSERT INTO Customers (CustomerID, CompanyName, ContactName, City, Country, Phone) VALUES (N'KELKI', N'Keller Nectar', N'Kira Keller', N'Lyon', N'FR', '02-55010')
GO
INSERT INTO Customers (CustomerID, CompanyName, ContactName, City, Country, Phone) VALUES (N'LUNLU', N'Lund Orchid', N'Luca Lund', N'Graz', N'AT', '03-55011')
GO
INSERT INTO Customers (CustomerID, CompanyName, ContactName, City, Country, Phone) VALUES (N'MOSMA', N'Moser Pine', N'Mara Moser', N'Porto', N'PT', '04-55012')
GO
INSERT INTO Customers (CustomerID, CompanyName, ContactName, City, Country, Phone) VALUES (N'NOVNI', N'Novak Quartz', N'Nils Novak', N'Gent', N'BE', '05-55013')
GO
INSERT INTO Customers (CustomerID, CompanyName, ContactName, City, Country, Phone) VALUES (N'ORTOL', N'Ortiz Rowan', N'Olga Ortiz', N'Turku', N'FI', '06-55014')
GO
INSERT INTO Customers (CustomerID, CompanyName, ContactName, City, Country, Phone) VALUES (N'POHPA', N'Pohl Sage', N'Pavel Pohl', N'Brno', N'CZ', '07-55015')
GO
INSERT INTO Customers (CustomerID, CompanyName, ContactName, City, Country, Phone) VALUES (N'QUAQU', N'Quast Tundra', N'Quinn Quast', N'Split', N'HR', '08-55016')
GO
INSERT INTO Customers (CustomerID, CompanyName, ContactName, City, Country, Phone) VALUES (N'ROTRO', N'Roth Amber', N'Rosa Roth', N'Basel', N'CH', '09-55017')
GO
INSERT INTO Customers (CustomerID, CompanyName, ContactName, City, Country, Phone) VALUES (N'STESV', N'Stein Birch', N'Sven Stein', N'Kiel', N'DE', '01-55018')
GO
INSERT INTO Customers (CustomerID, CompanyName, ContactName, City, Country, Phone) VALUES (N'THITA', N'Thiel Cedar', N'Tara Thiel', N'Cork', N'IE', '02-55019')
GO
INSERT INTO CustomerGroupMembers VALUES (N'ABBAN', N'RETAIL')
GO
INSERT INTO CustomerGroupMembers VALUES (N'CASCA', N'WHOLESALE')
GO
INSERT INTO CustomerGroupMembers VALUES (N'ECKEL', N'ONLINE')
GO
INSERT INTO CustomerGroupMembers VALUES (N'GRUGR', N'RETAIL')
GO
INSERT INTO CustomerGroupMembers VALUES (N'IBSIN', N'WHOLESALE')
GO
INSERT INTO CustomerGroupMembers VALUES (N'KELKI', N'ONLINE')
GO
INSERT INTO CustomerGroupMembers VALUES (N'MOSMA', N'RETAIL')
GO
INSERT INTO CustomerGroupMembers VALUES (N'ORTOL', N'WHOLESALE')
GO
INSERT INTO CustomerGroupMembers VALUES (N'QUAQU', N'ONLINE')
GO
INSERT INTO CustomerGroupMembers VALUES (N'STESV', N'RETAIL')
GO
SET IDENTITY_INSERT Shippers ON
GO
INSERT INTO Shippers (ShipperID, CompanyName, Phone) VALUES (1, N'Speedy Express', '(503) 555-9800')
GO
INSERT INTO Shippers (ShipperID, CompanyName, Phone) VALUES (2, N'United Package', '(503) 555-9801')
GO
INSERT INTO Shippers (ShipperID, CompanyName, Phone) VALUES (3, N'Federal Shipping', '(503) 555-9802')
GO
SET IDENTITY_INSERT Shippers OFF
GO
-- Orders: numbered from 10248 on by the table.
INSERT INTO Orders (CustomerID, EmployeeID, OrderDate, ShipVia, Freight, ShipCity, ShipCountry) VALUES (N'ABBAN', 1, '2023-01-01', 1, 1.00, N'Lyon', N'FR')
GO
INSERT INTO Orders (CustomerID, EmployeeID, OrderDate, ShipVia, Freight, ShipCity, ShipCountry) VALUES (N'BRABR', 2, '2023-02-02', 2, 4.11, N'Graz', N'AT')
GO
INSERT INTO Orders (CustomerID, EmployeeID, OrderDate, ShipVia, Freight, ShipCity, ShipCountry) VALUES (N'CASCA', 3, '2023-03-03', 3, 7.22, N'Porto', N'PT')
GO
INSERT INTO Orders (CustomerID, EmployeeID, OrderDate, ShipVia, Freight, ShipCity, ShipCountry) VALUES (N'DORDM', 4, '2023-04-04', 1, 10.33, N'Gent', N'BE')
GO
INSERT INTO Orders (CustomerID, EmployeeID, OrderDate, ShipVia, Freight, ShipCity, ShipCountry) VALUES (N'ECKEL', 5, '2023-05-05', 2, 13.44, N'Turku', N'FI')
GO
INSERT INTO Orders (CustomerID, EmployeeID, OrderDate, ShipVia, Freight, ShipCity, ShipCountry) VALUES (N'FIAFA', 6, '2023-06-06', 3, 16.55, N'Brno', N'CZ')
GO
INSERT INTO Orders (CustomerID, EmployeeID, OrderDate, ShipVia, Freight, ShipCity, ShipCountry) VALUES (N'GRUGR', 7, '2023-07-07', 1, 19.66, N'Split', N'HR')
GO
INSERT INTO Orders (CustomerID, EmployeeID, OrderDate, ShipVia, Freight, ShipCity, ShipCountry) VALUES (N'HOLHU', 8, '2023-08-08', 2, 22.77, N'Basel', N'CH')
GO
INSERT INTO Orders (CustomerID, EmployeeID, OrderDate, ShipVia, Freight, ShipCity, ShipCountry) VALUES (N'IBSIN', 9, '2023-09-09', 3, 25.88, N'Kiel', N'DE')
GO
INSERT INTO Orders (CustomerID, EmployeeID, OrderDate, ShipVia, Freight, ShipCity, ShipCountry) VALUES (N'JANJO', 1, '2023-10-10', 1, 28.99, N'Cork', N'IE')
GO
INSERT INTO Orders (CustomerID, EmployeeID, OrderDate, ShipVia, Freight, ShipCity, ShipCountry) VALUES (N'KELKI', 2, '2023-11-11', 2, 31.10, N'Lyon', N'FR')
GO
INSERT INTO Orders (CustomerID, EmployeeID, OrderDate, ShipVia, Freight, ShipCity, ShipCountry) VALUES (N'LUNLU', 3, '2023-12-12', 3, 34.21, N'Graz', N'AT')
GO
INSERT INTO Orders (CustomerID, EmployeeID, OrderDate, ShipVia, Freight, ShipCity, ShipCountry) VALUES (N'MOSMA', 4, '2023-01-13', 1, 37.32, N'Porto', N'PT')
GO
INSERT INTO Orders (CustomerID, EmployeeID, OrderDate, ShipVia, Freight, ShipCity, ShipCountry) VALUES (N'NOVNI', 5, '2023-02-14', 2, 40.43, N'Gent', N'BE')
GO
INSERT INTO Orders (CustomerID, EmployeeID, OrderDate, ShipVia, Freight, ShipCity, ShipCountry) VALUES (N'ORTOL', 6, '2023-03-15', 3, 43.54, N'Turku', N'FI')
GO
INSERT INTO Orders (CustomerID, EmployeeID, OrderDate, ShipVia, Freight, ShipCity, ShipCountry) VALUES (N'POHPA', 7, '2023-04-16', 1, 46.65, N'Brno', N'CZ')
GO
INSERT INTO Orders (CustomerID, EmployeeID, OrderDate, ShipVia, Freight, ShipCity, ShipCountry) VALUES (N'QUAQU', 8, '2023-05-17', 2, 49.76, N'Split', N'HR')
GO
INSERT INTO Orders (CustomerID, EmployeeID, OrderDate, ShipVia, Freight, ShipCity, ShipCountry) VALUES (N'ROTRO', 9, '2023-06-18', 3, 52.87, N'Basel', N'CH')
GO
INSERT INTO Orders (CustomerID, EmployeeID, OrderDate, ShipVia, Freight, ShipCity, ShipCountry) VALUES (N'STESV', 1, '2023-07-19', 1, 55.98, N'Kiel', N'DE')
GO
INSERT INTO Orders (CustomerID, EmployeeID, OrderDate, ShipVia, Freight, ShipCity, ShipCountry) VALUES (N'THITA', 2, '2023-08-20', 2, 58.09, N'Cork', N'IE')
GO
INSERT INTO Orders (CustomerID, EmployeeID, OrderDate, ShipVia, Freight, ShipCity, ShipCountry) VALUES (N'ABBAN', 3, '2023-09-21', 3, 61.20, N'Lyon', N'FR')
GO
INSERT INTO Orders (CustomerID, EmployeeID, OrderDate, ShipVia, Freight, ShipCity, ShipCountry) VALUES (N'BRABR', 4, '2023-10-22', 1, 64.31, N'Graz', N'AT')
GO
INSERT INTO Orders (CustomerID, EmployeeID, OrderDate, ShipVia, Freight, ShipCity, ShipCountry) VALUES (N'CASCA', 5, '2023-11-23', 2, 67.42, N'Porto', N'PT')
GO
INSERT INTO Orders (CustomerID, EmployeeID, OrderDate, ShipVia, Freight, ShipCity, ShipCountry) VALUES (N'DORDM', 6, '2023-12-24', 3, 70.53, N'Gent', N'BE')
GO
INSERT INTO Orders (CustomerID, EmployeeID, OrderDate, ShipVia, Freight, ShipCity, ShipCountry) VALUES (N'ECKEL', 7, '2023-01-25', 1, 73.64, N'Turku', N'FI')
GO
INSERT INTO Orders (CustomerID, EmployeeID, OrderDate, ShipVia, Freight, ShipCity, ShipCountry) VALUES (N'FIAFA', 8, '2023-02-26', 2, 76.75, N'Brno', N'CZ')
GO
INSERT INTO Orders (CustomerID, EmployeeID, OrderDate, ShipVia, Freight, ShipCity, ShipCountry) VALUES (N'GRUGR', 9, '2023-03-27', 3, 79.86, N'Split', N'HR')
GO
INSERT INTO Orders (CustomerID, EmployeeID, OrderDate, ShipVia, Freight, ShipCity, ShipCountry) VALUES (N'HOLHU', 1, '2023-04-28', 1, 82.97, N'Basel', N'CH')
GO
INSERT INTO Orders (CustomerID, EmployeeID, OrderDate, ShipVia, Freight, ShipCity, ShipCountry) VALUES (N'IBSIN', 2, '2023-05-01', 2, 85.08, N'Kiel', N'DE')
GO
INSERT INTO Orders (CustomerID, EmployeeID, OrderDate, ShipVia, Freight, ShipCity, ShipCountry) VALUES (N'JANJO', 3, '2023-06-02', 3, 88.19, N'Cork', N'IE')
GO
INSERT INTO Orders (CustomerID, EmployeeID, OrderDate, ShipVia, Freight, ShipCity, ShipCountry) VALUES (N'KELKI', 4, '2023-07-03', 1, 91.30, N'Lyon', N'FR')
GO
INSERT INTO Orders (CustomerID, EmployeeID, OrderDate, ShipVia, Freight, ShipCity, ShipCountry) VALUES (N'LUNLU', 5, '2023-08-04', 2, 94.41, N'Graz', N'AT')
GO
INSERT INTO Orders (CustomerID, EmployeeID, OrderDate, ShipVia, Freight, ShipCity, ShipCountry) VALUES (N'MOSMA', 6, '2023-09-05', 3, 97.52, N'Porto', N'PT')
GO
INSERT INTO Orders (CustomerID, EmployeeID, OrderDate, ShipVia, Freight, ShipCity, ShipCountry) VALUES (N'NOVNI', 7, '2023-10-06', 1, 100.63, N'Gent', N'BE')
GO
INSERT INTO Orders (CustomerID, EmployeeID, OrderDate, ShipVia, Freight, ShipCity, ShipCountry) VALUES (N'ORTOL', 8, '2023-11-07', 2, 103.74, N'Turku', N'FI')
GO
INSERT INTO Orders (CustomerID, EmployeeID, OrderDate, ShipVia, Freight, ShipCity, ShipCountry) VALUES (N'POHPA', 9, '2023-12-08', 3, 106.85, N'Brno', N'CZ')
GO
INSERT INTO Orders (CustomerID, EmployeeID, OrderDate, ShipVia, Freight, ShipCity, ShipCountry) VALUES (N'QUAQU', 1, '2023-01-09', 1, 109.96, N'Split', N'HR')
GO
INSERT INTO Orders (CustomerID, EmployeeID, OrderDate, ShipVia, Freight, ShipCity, ShipCountry) VALUES (N'ROTRO', 2, '2023-02-10', 2, 112.07, N'Basel', N'CH')
GO
INSERT INTO Orders (CustomerID, EmployeeID, OrderDate, ShipVia, Freight, ShipCity, ShipCountry) VALUES (N'STESV', 3, '2023-03-11', 3, 115.18, N'Kiel', N'DE')
GO
INSERT INTO Orders (CustomerID, EmployeeID, OrderDate, ShipVia, Freight, ShipCity, ShipCountry) VALUES (N'THITA', 4, '2023-04-12', 1, 118.29, N'Cork', N'IE')
GO
INSERT INTO [Order Details] (OrderID, ProductID, UnitPrice, Quantity, Discount) VALUES (10248, 1, 8.07, 1, 0)
GO
INSERT INTO [Order Details] (OrderID, ProductID, UnitPrice, Quantity, Discount) VALUES (10248, 13, 44.91, 2, 0.05)
GO
INSERT INTO [Order Details] (OrderID, ProductID, UnitPrice, Quantity, Discount) VALUES (10249, 15, 50.05, 3, 0.1)
GO
INSERT INTO [Order Details] (OrderID, ProductID, UnitPrice, Quantity, Discount) VALUES (10249, 27, 86.89, 4, 0.25)
GO
INSERT INTO [Order Details] (OrderID, ProductID, UnitPrice, Quantity, Discount) VALUES (10250, 29, 92.03, 5, 0)
GO
INSERT INTO [Order Details] (OrderID, ProductID, UnitPrice, Quantity, Discount) VALUES (10250, 11, 38.77, 6, 0.05)
GO
INSERT INTO [Order Details] (OrderID, ProductID, UnitPrice, Quantity, Discount) VALUES (10251, 13, 44.91, 7, 0.1)
GO
INSERT INTO [Order Details] (OrderID, ProductID, UnitPrice, Quantity, Discount) VALUES (10251, 25, 80.75, 8, 0.25)
GO
INSERT INTO [Order Details] (OrderID, ProductID, UnitPrice, Quantity, Discount) VALUES (10252, 27, 86.89, 9, 0)
GO
INSERT INTO [Order Details] (OrderID, ProductID, UnitPrice, Quantity, Discount) VALUES (10252, 9, 32.63, 10, 0.05)
GO
INSERT INTO [Order Details] (OrderID, ProductID, UnitPrice, Quantity, Discount) VALUES (10253, 11, 38.77, 11, 0.1)
GO
INSERT INTO [Order Details] (OrderID, ProductID, UnitPrice, Quantity, Discount) VALUES (10253, 23, 74.61, 12, 0.25)
GO
INSERT INTO [Order Details] (OrderID, ProductID, UnitPrice, Quantity, Discount) VALUES (10254, 25, 80.75, 13, 0)
GO
INSERT INTO [Order Details] (OrderID, ProductID, UnitPrice, Quantity, Discount) VALUES (10254, 7, 26.49, 14, 0.05)
GO
INSERT INTO [Order Details] (OrderID, ProductID, UnitPrice, Quantity, Discount) VALUES (10255, 9, 32.63, 15, 0.1)
GO
INSERT INTO [Order Details] (OrderID, ProductID, UnitPrice, Quantity, Discount) VALUES (10255, 21, 68.47, 16, 0.25)
GO
INSERT INTO [Order Details] (OrderID, ProductID, UnitPrice, Quantity, Discount) VALUES (10256, 23, 74.61, 17, 0)
GO
INSERT INTO [Order Details] (OrderID, ProductID, UnitPrice, Quantity, Discount) VALUES (10256, 5, 20.35, 18, 0.05)
GO
INSERT INTO [Order Details] (OrderID, ProductID, UnitPrice, Quantity, Discount) VALUES (10257, 7, 26.49, 19, 0.1)
GO
INSERT INTO [Order Details] (OrderID, ProductID, UnitPrice, Quantity, Discount) VALUES (10257, 19, 62.33, 20, 0.25)
GO
INSERT INTO [Order Details] (OrderID, ProductID, UnitPrice, Quantity, Discount) VALUES (10258, 21, 68.47, 1, 0)
GO
INSERT INTO [Order Details] (OrderID, ProductID, UnitPrice, Quantity, Discount) VALUES (10258, 3, 14.21, 2, 0.05)
GO
INSERT INTO [Order Details] (OrderID, ProductID, UnitPrice, Quantity, Discount) VALUES (10259, 5, 20.35, 3, 0.1)
GO
INSERT INTO [Order Details] (OrderID, ProductID, UnitPrice, Quantity, Discount) VALUES (10259, 17, 56.19, 4, 0.25)
GO
INSERT INTO [Order Details] (OrderID, ProductID, UnitPrice, Quantity, Discount) VALUES (10260, 19, 62.33, 5, 0)
GO
INSERT INTO [Order Details] (OrderID, ProductID, UnitPrice, Quantity, Discount) VALUES (10260, 1, 8.07, 6, 0.05)
GO
INSERT INTO [Order Details] (OrderID, ProductID, UnitPrice, Quantity, Discount) VALUES (10261, 3, 14.21, 7, 0.1)
GO
INSERT INTO [Order Details] (OrderID, ProductID, UnitPrice, Quantity, Discount) VALUES (10261, 15, 50.05, 8, 0.25)
GO
INSERT INTO [Order Details] (OrderID, ProductID, UnitPrice, Quantity, Discount) VALUES (10262, 17, 56.19, 9, 0)
GO
INSERT INTO [Order Details] (OrderID, ProductID, UnitPrice, Quantity, Discount) VALUES (10262, 29, 92.03, 10, 0.05)
GO
INSERT INTO [Order Details] (OrderID, ProductID, UnitPrice, Quantity, Discount) VALUES (10263, 1, 8.07, 11, 0.1)
GO
INSERT INTO [Order Details] (OrderID, ProductID, UnitPrice, Quantity, Discount) VALUES (10263, 13, 44.91, 12, 0.25)
GO
INSERT INTO [Order Details] (OrderID, ProductID, UnitPrice, Quantity, Discount) VALUES (10264, 15, 50.05, 13, 0)
GO
INSERT INTO [Order Details] (OrderID, ProductID, UnitPrice, Quantity, Discount) VALUES (10264, 27, 86.89, 14, 0.05)
GO
INSERT INTO [Order Details] (OrderID, ProductID, UnitPrice, Quantity, Discount) VALUES (10265, 29, 92.03, 15, 0.1)
GO
INSERT INTO [Order Details] (OrderID, ProductID, UnitPrice, Quantity, Discount) VALUES (10265, 11, 38.77, 16, 0.25)
GO
INSERT INTO [Order Details] (OrderID, ProductID, UnitPrice, Quantity, Discount) VALUES (10266, 13, 44.91, 17, 0)
GO
INSERT INTO [Order Details] (OrderID, ProductID, UnitPrice, Quantity, Discount) VALUES (10266, 25, 80.75, 18, 0.05)
GO
INSERT INTO [Order Details] (OrderID, ProductID, UnitPrice, Quantity, Discount) VALUES (10267, 27, 86.89, 19, 0.1)
GO
INSERT INTO [Order Details] (OrderID, ProductID, UnitPrice, Quantity, Discount) VALUES (10267, 9, 32.63, 20, 0.25)
GO
INSERT INTO [Order Details] (OrderID, ProductID, UnitPrice, Quantity, Discount) VALUES (10268, 11, 38.77, 1, 0)
GO
INSERT INTO [Order Details] (OrderID, ProductID, UnitPrice, Quantity, Discount) VALUES (10268, 23, 74.61, 2, 0.05)
GO
INSERT INTO [Order Details] (OrderID, ProductID, UnitPrice, Quantity, Discount) VALUES (10269, 25, 80.75, 3, 0.1)
GO
INSERT INTO [Order Details] (OrderID, ProductID, UnitPrice, Quantity, Discount) VALUES (10269, 7, 26.49, 4, 0.25)
GO
INSERT INTO [Order Details] (OrderID, ProductID, UnitPrice, Quantity, Discount) VALUES (10270, 9, 32.63, 5, 0)
GO
INSERT INTO [Order Details] (OrderID, ProductID, UnitPrice, Quantity, Discount) VALUES (10270, 21, 68.47, 6, 0.05)
GO
INSERT INTO [Order Details] (OrderID, ProductID, UnitPrice, Quantity, Discount) VALUES (10271, 23, 74.61, 7, 0.1)
GO
INSERT INTO [Order Details] (OrderID, ProductID, UnitPrice, Quantity, Discount) VALUES (10271, 5, 20.35, 8, 0.25)
GO
INSERT INTO [Order Details] (OrderID, ProductID, UnitPrice, Quantity, Discount) VALUES (10272, 7, 26.49, 9, 0)
GO
INSERT INTO [Order Details] (OrderID, ProductID, UnitPrice, Quantity, Discount) VALUES (10272, 19, 62.33, 10, 0.05)
GO
INSERT INTO [Order Details] (OrderID, ProductID, UnitPrice, Quantity, Discount) VALUES (10273, 21, 68.47, 11, 0.1)
GO
INSERT INTO [Order Details] (OrderID, ProductID, UnitPrice, Quantity, Discount) VALUES (10273, 3, 14.21, 12, 0.25)
GO
INSERT INTO [Order Details] (OrderID, ProductID, UnitPrice, Quantity, Discount) VALUES (10274, 5, 20.35, 13, 0)
GO
INSERT INTO [Order Details] (OrderID, ProductID, UnitPrice, Quantity, Discount) VALUES (10274, 17, 56.19, 14, 0.05)
GO
INSERT INTO [Order Details] (OrderID, ProductID, UnitPrice, Quantity, Discount) VALUES (10275, 19, 62.33, 15, 0.1)
GO
INSERT INTO [Order Details] (OrderID, ProductID, UnitPrice, Quantity, Discount) VALUES (10275, 1, 8.07, 16, 0.25)
GO
INSERT INTO [Order Details] (OrderID, ProductID, UnitPrice, Quantity, Discount) VALUES (10276, 3, 14.21, 17, 0)
GO
INSERT INTO [Order Details] (OrderID, ProductID, UnitPrice, Quantity, Discount) VALUES (10276, 15, 50.05, 18, 0.05)
GO
INSERT INTO [Order Details] (OrderID, ProductID, UnitPrice, Quantity, Discount) VALUES (10277, 17, 56.19, 19, 0.1)
GO
INSERT INTO [Order Details] (OrderID, ProductID, UnitPrice, Quantity, Discount) VALUES (10277, 29, 92.03, 20, 0.25)
GO
INSERT INTO [Order Details] (OrderID, ProductID, UnitPrice, Quantity, Discount) VALUES (10278, 1, 8.07, 1, 0)
GO
INSERT INTO [Order Details] (OrderID, ProductID, UnitPrice, Quantity, Discount) VALUES (10278, 13, 44.91, 2, 0.05)
GO
INSERT INTO [Order Details] (OrderID, ProductID, UnitPrice, Quantity, Discount) VALUES (10279, 15, 50.05, 3, 0.1)
GO
INSERT INTO [Order Details] (OrderID, ProductID, UnitPrice, Quantity, Discount) VALUES (10279, 27, 86.89, 4, 0.25)
GO
INSERT INTO [Order Details] (OrderID, ProductID, UnitPrice, Quantity, Discount) VALUES (10280, 29, 92.03, 5, 0)
GO
INSERT INTO [Order Details] (OrderID, ProductID, UnitPrice, Quantity, Discount) VALUES (10280, 11, 38.77, 6, 0.05)
GO
INSERT INTO [Order Details] (OrderID, ProductID, UnitPrice, Quantity, Discount) VALUES (10281, 13, 44.91, 7, 0.1)
GO
INSERT INTO [Order Details] (OrderID, ProductID, UnitPrice, Quantity, Discount) VALUES (10281, 25, 80.75, 8, 0.25)
GO
INSERT INTO [Order Details] (OrderID, ProductID, UnitPrice, Quantity, Discount) VALUES (10282, 27, 86.89, 9, 0)
GO
INSERT INTO [Order Details] (OrderID, ProductID, UnitPrice, Quantity, Discount) VALUES (10282, 9, 32.63, 10, 0.05)
GO
INSERT INTO [Order Details] (OrderID, ProductID, UnitPrice, Quantity, Discount) VALUES (10283, 11, 38.77, 11, 0.1)
GO
INSERT INTO [Order Details] (OrderID, ProductID, UnitPrice, Quantity, Discount) VALUES (10283, 23, 74.61, 12, 0.25)
GO
INSERT INTO [Order Details] (OrderID, ProductID, UnitPrice, Quantity, Discount) VALUES (10284, 25, 80.75, 13, 0)
GO
INSERT INTO [Order Details] (OrderID, ProductID, UnitPrice, Quantity, Discount) VALUES (10284, 7, 26.49, 14, 0.05)
GO
INSERT INTO [Order Details] (OrderID, ProductID, UnitPrice, Quantity, Discount) VALUES (10285, 9, 32.63, 15, 0.1)
GO
INSERT INTO [Order Details] (OrderID, ProductID, UnitPrice, Quantity, Discount) VALUES (10285, 21, 68.47, 16, 0.25)
GO
INSERT INTO [Order Details] (OrderID, ProductID, UnitPrice, Quantity, Discount) VALUES (10286, 23, 74.61, 17, 0)
GO
INSERT INTO [Order Details] (OrderID, ProductID, UnitPrice, Quantity, Discount) VALUES (10286, 5, 20.35, 18, 0.05)
GO
INSERT INTO [Order Details] (OrderID, ProductID, UnitPrice, Quantity, Discount) VALUES (10287, 7, 26.49, 19, 0.1)
GO
INSERT INTO [Order Details] (OrderID, ProductID, UnitPrice, Quantity, Discount) VALUES (10287, 19, 62.33, 20, 0.25)
GO
INSERT INTO Invoices (OrderID, InvoiceDate, Amount) VALUES (10248, '2023-01-02', 100.50)
GO
INSERT INTO Invoices (OrderID, InvoiceDate, Amount) VALUES (10249, '2023-02-03', 117.50)
GO
INSERT INTO Invoices (OrderID, InvoiceDate, Amount) VALUES (10250, '2023-03-04', 134.50)
GO
INSERT INTO Invoices (OrderID, InvoiceDate, Amount) VALUES (10251, '2023-04-05', 151.50)
GO
INSERT INTO Invoices (OrderID, InvoiceDate, Amount) VALUES (10252, '2023-05-06', 168.50)
GO
INSERT INTO Invoices (OrderID, InvoiceDate, Amount) VALUES (10253, '2023-06-07', 185.50)
GO
INSERT INTO Invoices (OrderID, InvoiceDate, Amount) VALUES (10254, '2023-07-08', 202.50)
GO
INSERT INTO Invoices (OrderID, InvoiceDate, Amount) VALUES (10255, '2023-08-09', 219.50)
GO
INSERT INTO Invoices (OrderID, InvoiceDate, Amount) VALUES (10256, '2023-09-10', 236.50)
GO
INSERT INTO Invoices (OrderID, InvoiceDate, Amount) VALUES (10257, '2023-10-11', 253.50)
GO
INSERT INTO Invoices (OrderID, InvoiceDate, Amount) VALUES (10258, '2023-11-12', 270.50)
GO
INSERT INTO Invoices (OrderID, InvoiceDate, Amount) VALUES (10259, '2023-12-13', 287.50)
GO
INSERT INTO Invoices (OrderID, InvoiceDate, Amount) VALUES (10260, '2023-01-14', 304.50)
GO
INSERT INTO Invoices (OrderID, InvoiceDate, Amount) VALUES (10261, '2023-02-15', 321.50)
GO
INSERT INTO Invoices (OrderID, InvoiceDate, Amount) VALUES (10262, '2023-03-16', 338.50)
GO
INSERT INTO Invoices (OrderID, InvoiceDate, Amount) VALUES (10263, '2023-04-17', 355.50)
GO
INSERT INTO Invoices (OrderID, InvoiceDate, Amount) VALUES (10264, '2023-05-18', 372.50)
GO
INSERT INTO Invoices (OrderID, InvoiceDate, Amount) VALUES (10265, '2023-06-19', 389.50)
GO
INSERT INTO Invoices (OrderID, InvoiceDate, Amount) VALUES (10266, '2023-07-20', 406.50)
GO
INSERT INTO Invoices (OrderID, InvoiceDate, Amount) VALUES (10267, '2023-08-21', 423.50)
GO
INSERT INTO Payments (InvoiceID, PaidOn, Amount) VALUES (1, '2023-01-28', 100.50)
GO
INSERT INTO Payments (InvoiceID, PaidOn, Amount) VALUES (2, '2023-02-28', 117.50)
GO
INSERT INTO Payments (InvoiceID, PaidOn, Amount) VALUES (3, '2023-03-28', 134.50)
GO
INSERT INTO Payments (InvoiceID, PaidOn, Amount) VALUES (4, '2023-04-28', 151.50)
GO
INSERT INTO Payments (InvoiceID, PaidOn, Amount) VALUES (5, '2023-05-28', 168.50)
GO
INSERT INTO Payments (InvoiceID, PaidOn, Amount) VALUES (6, '2023-06-28', 185.50)
GO
INSERT INTO Payments (InvoiceID, PaidOn, Amount) VALUES (7, '2023-07-28', 202.50)
GO
INSERT INTO Payments (InvoiceID, PaidOn, Amount) VALUES (8, '2023-08-28', 219.50)
GO
INSERT INTO Payments (InvoiceID, PaidOn, Amount) VALUES (9, '2023-09-28', 236.50)
GO
INSERT INTO Payments (InvoiceID, PaidOn, Amount) VALUES (10, '2023-10-28', 253.50)
GO
INSERT INTO Payments (InvoiceID, PaidOn, Amount) VALUES (11, '2023-11-28', 270.50)
GO
INSERT INTO Payments (InvoiceID, PaidOn, Amount) VALUES (12, '2023-12-28', 287.50)
GO
INSERT INTO Payments (InvoiceID, PaidOn, Amount) VALUES (13, '2023-01-28', 304.50)
GO
INSERT INTO Payments (InvoiceID, PaidOn, Amount) VALUES (14, '2023-02-28', 321.50)
GO
INSERT INTO Payments (InvoiceID, PaidOn, Amount) VALUES (15, '2023-03-28', 338.50)
GO
INSERT INTO Payments (InvoiceID, PaidOn, Amount) VALUES (16, '2023-04-28', 355.50)
GO
INSERT INTO Payments (InvoiceID, PaidOn, Amount) VALUES (17, '2023-05-28', 372.50)
GO
INSERT INTO Payments (InvoiceID, PaidOn, Amount) VALUES (18, '2023-06-28', 389.50)
GO
INSERT INTO Payments (InvoiceID, PaidOn, Amount) VALUES (19, '2023-07-28', 406.50)
GO
INSERT INTO Payments (InvoiceID, PaidOn, Amount) VALUES (20, '2023-08-28', 423.50)
GO
INSERT INTO Warehouses (WarehouseName, City) VALUES (N'North Hub', N'Lyon')
GO
INSERT INTO Warehouses (WarehouseName, City) VALUES (N'Harbor Depot', N'Graz')
GO
INSERT INTO Warehouses (WarehouseName, City) VALUES (N'Central Store', N'Porto')
GO
INSERT INTO StockLevels VALUES (1, 1, 0)
GO
INSERT INTO StockLevels VALUES (2, 2, 17)
GO
INSERT INTO StockLevels VALUES (3, 3, 34)
GO
INSERT INTO StockLevels VALUES (1, 4, 51)
GO
INSERT INTO StockLevels VALUES (2, 5, 68)
GO
INSERT INTO StockLevels VALUES (3, 6, 85)
GO
INSERT INTO StockLevels VALUES (1, 7, 102)
GO
INSERT INTO StockLevels VALUES (2, 8, 119)
GO
INSERT INTO StockLevels VALUES (3, 9, 136)
GO
INSERT INTO StockLevels VALUES (1, 10, 153)
GO
INSERT INTO StockLevels VALUES (2, 11, 170)
GO
INSERT INTO StockLevels VALUES (3, 12, 187)
GO
INSERT INTO StockLevels VALUES (1, 13, 4)
GO
INSERT INTO StockLevels VALUES (2, 14, 21)
GO
INSERT INTO StockLevels VALUES (3, 15, 38)
GO
INSERT INTO StockLevels VALUES (1, 16, 55)
GO
INSERT INTO StockLevels VALUES (2, 17, 72)
GO
INSERT INTO StockLevels VALUES (3, 18, 89)
GO
INSERT INTO StockLevels VALUES (1, 19, 106)
GO
INSERT INTO StockLevels VALUES (2, 20, 123)
GO
INSERT INTO StockLevels VALUES (3, 21, 140)
GO
INSERT INTO StockLevels VALUES (1, 22, 157)
GO
INSERT INTO StockLevels VALUES (2, 23, 174)
GO
INSERT INTO StockLevels VALUES (3, 24, 191)
GO
INSERT INTO StockLevels VALUES (1, 25, 8)
GO
INSERT INTO StockLevels VALUES (2, 26, 25)
GO
INSERT INTO StockLevels VALUES (3, 27, 42)
GO
INSERT INTO StockLevels VALUES (1, 28, 59)
GO
INSERT INTO StockLevels VALUES (2, 29, 76)
GO
INSERT INTO StockLevels VALUES (3, 30, 93)
GO
INSERT INTO PriceChanges (ProductID, ChangedOn, OldPrice, NewPrice) VALUES (1, '2023-01-01', 5.00, 6.50)
GO
INSERT INTO PriceChanges (ProductID, ChangedOn, OldPrice, NewPrice) VALUES (2, '2023-02-01', 8.00, 9.50)
GO
INSERT INTO PriceChanges (ProductID, ChangedOn, OldPrice, NewPrice) VALUES (3, '2023-03-01', 11.00, 12.50)
GO
INSERT INTO PriceChanges (ProductID, ChangedOn, OldPrice, NewPrice) VALUES (4, '2023-04-01', 14.00, 15.50)
GO
INSERT INTO PriceChanges (ProductID, ChangedOn, OldPrice, NewPrice) VALUES (5, '2023-05-01', 17.00, 18.50)
GO
INSERT INTO PriceChanges (ProductID, ChangedOn, OldPrice, NewPrice) VALUES (6, '2023-06-01', 20.00, 21.50)
GO
INSERT INTO PriceChanges (ProductID, ChangedOn, OldPrice, NewPrice) VALUES (7, '2023-07-01', 23.00, 24.50)
GO
INSERT INTO PriceChanges (ProductID, ChangedOn, OldPrice, NewPrice) VALUES (8, '2023-08-01', 26.00, 27.50)
GO
INSERT INTO PriceChanges (ProductID, ChangedOn, OldPrice, NewPrice) VALUES (9, '2023-09-01', 29.00, 30.50)
GO
INSERT INTO PriceChanges (ProductID, ChangedOn, OldPrice, NewPrice) VALUES (10, '2023-01-01', 32.00, 33.50)
GO
INSERT INTO ProductReviews (ProductID, CustomerID, Rating, Comment) VALUES (1, N'ABBAN', 1, N'It''s fine')
GO
INSERT INTO ProductReviews (ProductID, CustomerID, Rating, Comment) VALUES (3, N'BRABR', 2, N'Would order again')
GO
INSERT INTO ProductReviews (ProductID, CustomerID, Rating, Comment) VALUES (5, N'CASCA', 3, N'It''s fine')
GO
INSERT INTO ProductReviews (ProductID, CustomerID, Rating, Comment) VALUES (7, N'DORDM', 4, N'Would order again')
GO
INSERT INTO ProductReviews (ProductID, CustomerID, Rating, Comment) VALUES (9, N'ECKEL', 5, N'It''s fine')
GO
INSERT INTO ProductReviews (ProductID, CustomerID, Rating, Comment) VALUES (11, N'FIAFA', 1, N'Would order again')
GO
INSERT INTO ProductReviews (ProductID, CustomerID, Rating, Comment) VALUES (13, N'GRUGR', 2, N'It''s fine')
GO
INSERT INTO ProductReviews (ProductID, CustomerID, Rating, Comment) VALUES (15, N'HOLHU', 3, N'Would order again')
GO
INSERT INTO ProductReviews (ProductID, CustomerID, Rating, Comment) VALUES (17, N'IBSIN', 4, N'It''s fine')
GO
INSERT INTO ProductReviews (ProductID, CustomerID, Rating, Comment) VALUES (19, N'JANJO', 5, N'Would order again')
GO
INSERT INTO ProductReviews (ProductID, CustomerID, Rating, Comment) VALUES (21, N'KELKI', 1, N'It''s fine')
GO
INSERT INTO ProductReviews (ProductID, CustomerID, Rating, Comment) VALUES (23, N'LUNLU', 2, N'Would order again')
GO
INSERT INTO ProductReviews (ProductID, CustomerID, Rating, Comment) VALUES (25, N'MOSMA', 3, N'It''s fine')
GO
INSERT INTO ProductReviews (ProductID, CustomerID, Rating, Comment) VALUES (27, N'NOVNI', 4, N'Would order again')
GO
INSERT INTO ProductReviews (ProductID, CustomerID, Rating, Comment) VALUES (29, N'ORTOL', 5, N'It''s fine')
GO
INSERT INTO AuditNotes (TableName, Note) VALUES (N'Orders', N'loaded from the sample script')
GO
INSERT INTO AuditNotes (TableName, Note) VALUES (N'Products', N'loaded from the sample script')
GO
INSERT INTO AuditNotes (TableName, Note) VALUES (N'Customers', N'loaded from the sample script')
GO
INSERT INTO AuditNotes (TableName, Note) VALUES (N'Invoices', N'loaded from the sample script')
GO
INSERT INTO AuditNotes (TableName, Note) VALUES (N'Payments', N'loaded from the sample script')
GO
-- Views.
CREATE VIEW [Product List] AS
SELECT p.ProductID, p.ProductName, c.CategoryName, p.UnitPrice
FROM Products p INNER JOIN Categories c ON c.CategoryID = p.CategoryID
WHERE p.Discontinued = 0
GO
CREATE VIEW CustomerOrderCounts AS
SELECT c.CustomerID, c.CompanyName, COUNT(o.OrderID) AS Orders
FROM Customers c LEFT OUTER JOIN Orders o ON o.CustomerID = c.CustomerID
GROUP BY c.CustomerID, c.CompanyName
GO
CREATE VIEW OrderTotals AS
SELECT d.OrderID, SUM(d.UnitPrice * d.Quantity * (1 - d.Discount)) AS Total
FROM [Order Details] d GROUP BY d.OrderID
GO
CREATE VIEW LowStock AS
SELECT s.WarehouseID, s.ProductID, s.Quantity FROM StockLevels s WHERE s.Quantity < 20
GO
CREATE VIEW SupplierProducts AS
SELECT s.CompanyName, p.ProductName FROM Suppliers s, Products p WHERE p.SupplierID = s.SupplierID
GO
-- Who may read and write.
GRANT SELECT ON Products TO public
GO
GRANT SELECT ON Categories TO public
GO
GRANT SELECT ON Customers TO public
GO
GRANT SELECT ON [Order Details] TO public
GO
GRANT SELECT ON Orders TO public
GO
GRANT INSERT, UPDATE, DELETE ON Orders TO public
GO
REVOKE DELETE ON Orders FROM public
GO
-- The payments refer to their invoices; added once both are loaded.
ALTER TABLE Payments ADD CONSTRAINT FK_Payments_Invoices FOREIGN KEY (InvoiceID) REFERENCES Invoices (InvoiceID)
GO
ALTER TABLE Invoices WITH CHECK ADD CONSTRAINT FK_Invoices_Orders FOREIGN KEY (OrderID) REFERENCES Orders (OrderID)
GO
ALTER TABLE Invoices ADD CONSTRAINT CK_Invoices_Amount CHECK (Amount >= 0)
GO
