-- Kelvo stable management: database schema
-- Creates every table of a new, empty database.
-- Seeding of default rows (user, system row, account names, charge items)
-- is done in code at start-up.
-- Loader rules: every statement ends with a semicolon at the end of a line
-- and no semicolon appears anywhere else in this file.
-- Type mapping: str/mem/dte/tme text with NOCASE collation, dbl REAL,
-- lng/int/ref INTEGER, b/bln yes/no as INTEGER 0 or 1.
-- Dates are text "yyyy/mm/dd" and times text "hh:mm".
-- Trailing comments give the field's text length.

-- ===================================================================
-- Settings and users
-- ===================================================================

-- The yard itself (one row, the first row is used)
CREATE TABLE tCompany (
    CompanyIR INTEGER PRIMARY KEY AUTOINCREMENT,
    strName TEXT COLLATE NOCASE, -- 40
    strPhone1 TEXT COLLATE NOCASE, -- 20
    strPhone2 TEXT COLLATE NOCASE, -- 20
    strCell TEXT COLLATE NOCASE, -- 20
    strFax TEXT COLLATE NOCASE, -- 20
    strEmail TEXT COLLATE NOCASE, -- 40
    strVATNo TEXT COLLATE NOCASE, -- 10
    strCompanyReg TEXT COLLATE NOCASE, -- 20
    strPostAddress1 TEXT COLLATE NOCASE, -- 30
    strPostAddress2 TEXT COLLATE NOCASE, -- 30
    strPostAddress3 TEXT COLLATE NOCASE, -- 30
    strPostAddress4 TEXT COLLATE NOCASE, -- 30
    strPostAddress5 TEXT COLLATE NOCASE, -- 30
    strPhysAddress1 TEXT COLLATE NOCASE, -- 30
    strPhysAddress2 TEXT COLLATE NOCASE, -- 30
    strPhysAddress3 TEXT COLLATE NOCASE, -- 30
    strPhysAddress4 TEXT COLLATE NOCASE, -- 30
    strPhysAddress5 TEXT COLLATE NOCASE, -- 30
    strLogoPath TEXT COLLATE NOCASE, -- 150
    dblStakes REAL -- stakes commission percentage
);

-- System-wide rates and invoice numbering (one row, the first row is used)
CREATE TABLE tSystem (
    SystemIR INTEGER PRIMARY KEY AUTOINCREMENT,
    dblInterestRate REAL,
    dblVAT REAL,
    lngNextInvoiceNo INTEGER DEFAULT 1, -- 1 in a new database
    strInvoiceMessage TEXT COLLATE NOCASE -- 255
);

-- Users and their access rights (key does not follow the IR naming)
CREATE TABLE tUser (
    UserID INTEGER PRIMARY KEY AUTOINCREMENT,
    strUserName TEXT COLLATE NOCASE, -- 15
    strPassword TEXT COLLATE NOCASE, -- 15
    blnDebtors INTEGER NOT NULL DEFAULT 0,
    blnMonthEnd INTEGER NOT NULL DEFAULT 0,
    blnTrainer INTEGER NOT NULL DEFAULT 0,
    blnBreeder INTEGER NOT NULL DEFAULT 0,
    blnCurrent INTEGER NOT NULL DEFAULT 0,
    blnHistory INTEGER NOT NULL DEFAULT 0,
    blnSetup INTEGER NOT NULL DEFAULT 0,
    blnOrig INTEGER NOT NULL DEFAULT 0 -- the first user made at start-up
);

-- ===================================================================
-- Owners, horses, partnerships, look-ups and the price list
-- ===================================================================

CREATE TABLE tOwner (
    OwnerIR INTEGER PRIMARY KEY AUTOINCREMENT,
    strTitle TEXT COLLATE NOCASE, -- 10
    strInitials TEXT COLLATE NOCASE, -- 6
    strFName TEXT COLLATE NOCASE, -- 20
    strSurname TEXT COLLATE NOCASE, -- 30
    strSalutation TEXT COLLATE NOCASE, -- 20
    strPhone1 TEXT COLLATE NOCASE, -- 20
    strPhone2 TEXT COLLATE NOCASE, -- 20
    strCell TEXT COLLATE NOCASE, -- 20
    strFax TEXT COLLATE NOCASE, -- 20
    strEmail TEXT COLLATE NOCASE, -- 40
    lngJockeyClubNumber INTEGER, -- at most 9 digits
    strVATNo TEXT COLLATE NOCASE, -- 20 (not limited by the screen)
    strPostAddress1 TEXT COLLATE NOCASE, -- 30
    strPostAddress2 TEXT COLLATE NOCASE, -- 30
    strPostAddress3 TEXT COLLATE NOCASE, -- 30
    strPostAddress4 TEXT COLLATE NOCASE, -- 30
    strPostAddress5 TEXT COLLATE NOCASE, -- 30
    strPhysAddress1 TEXT COLLATE NOCASE, -- 30
    strPhysAddress2 TEXT COLLATE NOCASE, -- 30
    strPhysAddress3 TEXT COLLATE NOCASE, -- 30
    strPhysAddress4 TEXT COLLATE NOCASE, -- 30
    strPhysAddress5 TEXT COLLATE NOCASE, -- 30
    strAccounts TEXT COLLATE NOCASE, -- 30
    strAccountsPhone TEXT COLLATE NOCASE, -- 20
    strAccountsCell TEXT COLLATE NOCASE, -- 20
    strAccountsFax TEXT COLLATE NOCASE, -- 20
    strAccountsEmail TEXT COLLATE NOCASE, -- 250
    lngDaysCredit INTEGER DEFAULT 0, -- 0 for a new owner
    dblOpeningBalance REAL,
    dblCurrent REAL,
    dblThirty REAL,
    dblSixty REAL,
    dblNinety REAL,
    dblClosingBalance REAL,
    dblDiscount REAL, -- whole number
    bChargeInterest INTEGER NOT NULL DEFAULT 1, -- yes for a new owner
    bChargeVAT INTEGER NOT NULL DEFAULT 1, -- yes for a new owner
    bPayPresents INTEGER NOT NULL DEFAULT 1, -- yes for a new owner
    bPayStakes INTEGER NOT NULL DEFAULT 1, -- yes for a new owner
    memOwnerColours TEXT COLLATE NOCASE,
    memNotes TEXT COLLATE NOCASE,
    dblPrevCurrent REAL,
    dblPrevThirty REAL,
    dblPrevSixty REAL,
    dblPrevNinety REAL,
    -- the owner's invoice number for the open month, 0 until allocated
    -- (a ledger field, not listed with the owner's master fields)
    lngMonthInvNo INTEGER DEFAULT 0
);

CREATE TABLE tHorse (
    HorseIR INTEGER PRIMARY KEY AUTOINCREMENT,
    strName TEXT COLLATE NOCASE, -- 26
    strPassportNumber TEXT COLLATE NOCASE, -- 25
    strBarcodeNumber TEXT COLLATE NOCASE, -- 25
    dteDOB TEXT COLLATE NOCASE, -- 10
    refColourID INTEGER, -- tColour, 0 for none
    refGenderID INTEGER, -- tGender, 0 for none
    strSire TEXT COLLATE NOCASE, -- 26
    strDam TEXT COLLATE NOCASE, -- 26
    strDamSire TEXT COLLATE NOCASE, -- 26
    strStudBookRef TEXT COLLATE NOCASE, -- 25
    strDistrictFoaling TEXT COLLATE NOCASE, -- 25
    strBreeder TEXT COLLATE NOCASE, -- 25
    strLocation TEXT COLLATE NOCASE, -- 20
    lngRacesWon INTEGER,
    lngMeritRating INTEGER,
    strPurchasePrice TEXT COLLATE NOCASE, -- 15
    strSellingPrice TEXT COLLATE NOCASE, -- 15
    strInsuredPrice TEXT COLLATE NOCASE, -- 15
    bStatus INTEGER NOT NULL DEFAULT 0, -- active, set by arrivals and departures
    strPicturePath TEXT COLLATE NOCASE, -- 150
    strHorseIDPath TEXT COLLATE NOCASE, -- 150
    memNotes TEXT COLLATE NOCASE
);

-- Partnership lines: an owner's share of a horse
CREATE TABLE tHorseOwner (
    HorseOwnerIR INTEGER PRIMARY KEY AUTOINCREMENT,
    refHorseID INTEGER,
    refOwnerID INTEGER,
    dblPercentage REAL,
    bCharge INTEGER NOT NULL DEFAULT 0
);

-- Arrival and departure log of each horse
CREATE TABLE tHorseArrival (
    HorseArrivalIR INTEGER PRIMARY KEY AUTOINCREMENT,
    refHorseID INTEGER,
    dteDate TEXT COLLATE NOCASE, -- 10
    bArrival INTEGER NOT NULL DEFAULT 0 -- 1 arrival, 0 departure
);

CREATE TABLE tColour (
    ColourIR INTEGER PRIMARY KEY AUTOINCREMENT,
    strDescription TEXT COLLATE NOCASE -- 20
);

-- key 3 is the mare, key 4 the stallion
CREATE TABLE tGender (
    GenderIR INTEGER PRIMARY KEY AUTOINCREMENT,
    strDescription TEXT COLLATE NOCASE -- 10
);

CREATE TABLE tTrack (
    TrackIR INTEGER PRIMARY KEY AUTOINCREMENT,
    strDescription TEXT COLLATE NOCASE, -- 20
    strCode TEXT COLLATE NOCASE -- 1
);

-- Account names that group charge items (1 Int, 2 Comm, 3 Receipts)
CREATE TABLE tGLAccountName (
    GLAccountNameIR INTEGER PRIMARY KEY AUTOINCREMENT,
    strDescription TEXT COLLATE NOCASE -- 12
);

-- The price list of charge items (items 1 to 3 are reserved)
CREATE TABLE tGL (
    GLIR INTEGER PRIMARY KEY AUTOINCREMENT,
    refGLAccountNameID INTEGER,
    strDescription TEXT COLLATE NOCASE, -- 40
    bVATCharge INTEGER NOT NULL DEFAULT 0,
    bDiscountable INTEGER NOT NULL DEFAULT 0,
    bMonthly INTEGER NOT NULL DEFAULT 0,
    dblAmount REAL,
    dblTrial REAL DEFAULT 0, -- 0 for new items
    dblTrialTotal REAL DEFAULT 0, -- 0 for new items
    bOwnerCharge INTEGER NOT NULL DEFAULT 0
);

-- ===================================================================
-- Debtors ledger: the open month
-- ===================================================================

CREATE TABLE tGLOwnerCharge (
    GLOwnerChargeIR INTEGER PRIMARY KEY AUTOINCREMENT,
    refOwnerID INTEGER,
    refGLAccountNameID INTEGER,
    strDescription TEXT COLLATE NOCASE, -- 50
    dblAmount REAL,
    dteDate TEXT COLLATE NOCASE, -- 10
    bVATCharge INTEGER NOT NULL DEFAULT 0,
    bDiscountable INTEGER NOT NULL DEFAULT 0,
    bMonthly INTEGER NOT NULL DEFAULT 0,
    strBalance TEXT COLLATE NOCASE -- 1, aged bucket C T S N
);

CREATE TABLE tGLOwnerCredit (
    GLOwnerCreditIR INTEGER PRIMARY KEY AUTOINCREMENT,
    refOwnerID INTEGER,
    refGLAccountNameID INTEGER,
    strDescription TEXT COLLATE NOCASE, -- 50
    dblAmount REAL,
    dteDate TEXT COLLATE NOCASE, -- 10
    bVATCharge INTEGER NOT NULL DEFAULT 0,
    bDiscountable INTEGER NOT NULL DEFAULT 0,
    bMonthly INTEGER NOT NULL DEFAULT 0,
    strBalance TEXT COLLATE NOCASE -- 1, aged bucket C T S N
);

-- The four pro-rata columns are also added by the horse invoice window on
-- older files, and dblperProRata holds a whole-number percentage.
CREATE TABLE tGLHorseCharge (
    GLHorseChargeIR INTEGER PRIMARY KEY AUTOINCREMENT,
    refHorseID INTEGER,
    refGLAccountNameID INTEGER,
    strDescription TEXT COLLATE NOCASE, -- 50
    dblAmount REAL,
    dteDate TEXT COLLATE NOCASE, -- 10
    bVATCharge INTEGER NOT NULL DEFAULT 0,
    bDiscountable INTEGER NOT NULL DEFAULT 0,
    bMonthly INTEGER NOT NULL DEFAULT 0,
    dblOriginalAmt REAL DEFAULT 0, -- amount before pro rata, 0 when not pro-rated
    intDaysIn INTEGER DEFAULT 0,
    intDaysAway INTEGER DEFAULT 0,
    dblperProRata INTEGER DEFAULT 0
);

CREATE TABLE tGLHorseCredit (
    GLHorseCreditIR INTEGER PRIMARY KEY AUTOINCREMENT,
    refHorseID INTEGER,
    refGLAccountNameID INTEGER,
    strDescription TEXT COLLATE NOCASE, -- 50
    dblAmount REAL,
    dteDate TEXT COLLATE NOCASE, -- 10
    bVATCharge INTEGER NOT NULL DEFAULT 0,
    bDiscountable INTEGER NOT NULL DEFAULT 0,
    bMonthly INTEGER NOT NULL DEFAULT 0,
    dblOriginalAmt REAL DEFAULT 0, -- amount before pro rata, 0 when not pro-rated
    intDaysIn INTEGER DEFAULT 0,
    intDaysAway INTEGER DEFAULT 0,
    dblperProRata INTEGER DEFAULT 0
);

-- ===================================================================
-- Debtors ledger: history of closed months (written by the month end)
-- ===================================================================

CREATE TABLE tMonthOwnerCharge (
    MonthOwnerChargeIR INTEGER PRIMARY KEY AUTOINCREMENT,
    refOwnerID INTEGER,
    refGLAccountNameID INTEGER,
    strDescription TEXT COLLATE NOCASE, -- 50
    dblAmount REAL,
    dteDate TEXT COLLATE NOCASE, -- 10
    bVATCharge INTEGER NOT NULL DEFAULT 0,
    bDiscountable INTEGER NOT NULL DEFAULT 0,
    strBalance TEXT COLLATE NOCASE, -- 1
    bMonthly INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE tMonthOwnerCredit (
    MonthOwnerCreditIR INTEGER PRIMARY KEY AUTOINCREMENT,
    refOwnerID INTEGER,
    refGLAccountNameID INTEGER,
    strDescription TEXT COLLATE NOCASE, -- 50
    dblAmount REAL,
    dteDate TEXT COLLATE NOCASE, -- 10
    bVATCharge INTEGER NOT NULL DEFAULT 0,
    bDiscountable INTEGER NOT NULL DEFAULT 0,
    strBalance TEXT COLLATE NOCASE, -- 1
    bMonthly INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE tMonthHorseCharge (
    MonthHorseChargeIR INTEGER PRIMARY KEY AUTOINCREMENT,
    refHorseID INTEGER,
    refGLAccountNameID INTEGER,
    strDescription TEXT COLLATE NOCASE, -- 50
    dblAmount REAL,
    dteDate TEXT COLLATE NOCASE, -- 10
    bVATCharge INTEGER NOT NULL DEFAULT 0,
    bDiscountable INTEGER NOT NULL DEFAULT 0,
    bMonthly INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE tMonthHorseCredit (
    MonthHorseCreditIR INTEGER PRIMARY KEY AUTOINCREMENT,
    refHorseID INTEGER,
    refGLAccountNameID INTEGER,
    strDescription TEXT COLLATE NOCASE, -- 50
    dblAmount REAL,
    dteDate TEXT COLLATE NOCASE, -- 10
    bVATCharge INTEGER NOT NULL DEFAULT 0,
    bDiscountable INTEGER NOT NULL DEFAULT 0,
    bMonthly INTEGER NOT NULL DEFAULT 0
);

-- ===================================================================
-- Debtors ledger: numbered month-end invoices
-- ===================================================================

CREATE TABLE tInvoice (
    InvoiceIR INTEGER PRIMARY KEY AUTOINCREMENT,
    lngInvoiceNo INTEGER,
    dteInvoiceDate TEXT COLLATE NOCASE, -- 10
    strTitle TEXT COLLATE NOCASE, -- 10
    strInitials TEXT COLLATE NOCASE, -- 6
    strFName TEXT COLLATE NOCASE, -- 20
    strSurname TEXT COLLATE NOCASE, -- 30
    strPostAddress1 TEXT COLLATE NOCASE, -- 50
    strPostAddress2 TEXT COLLATE NOCASE, -- 50
    strPostAddress3 TEXT COLLATE NOCASE, -- 50
    strPostAddress4 TEXT COLLATE NOCASE, -- 50
    strPostAddress5 TEXT COLLATE NOCASE, -- 50
    refOwnerID INTEGER,
    strVATNoOwner TEXT COLLATE NOCASE, -- 10
    dblOpeningBalance REAL,
    dblCurrent REAL,
    dblThirty REAL,
    dblSixty REAL,
    dblNinety REAL,
    dblClosingBalance REAL,
    dblVExcl REAL,
    dblVVat REAL,
    dblVAT REAL,
    dblNV REAL,
    dblTotal REAL
);

CREATE TABLE tInvoiceItem (
    InvoiceItemIR INTEGER PRIMARY KEY AUTOINCREMENT,
    refInvoiceID INTEGER,
    strHorseName TEXT COLLATE NOCASE, -- 50
    dteDate TEXT COLLATE NOCASE, -- 10
    strDescription TEXT COLLATE NOCASE, -- 50
    dblDebit REAL,
    dblCredit REAL,
    strVatIndicator TEXT COLLATE NOCASE -- 1
);

-- ===================================================================
-- Report scratch tables (emptied and refilled on each use)
-- ===================================================================

-- Current-month invoices
CREATE TABLE tmpInvoice (
    InvoiceIR INTEGER PRIMARY KEY AUTOINCREMENT,
    lngInvoiceNo INTEGER,
    dteInvoiceDate TEXT COLLATE NOCASE, -- 10
    strTitle TEXT COLLATE NOCASE, -- 10
    strInitials TEXT COLLATE NOCASE, -- 6
    strFName TEXT COLLATE NOCASE, -- 20
    strSurname TEXT COLLATE NOCASE, -- 30
    strPostAddress1 TEXT COLLATE NOCASE, -- 50
    strPostAddress2 TEXT COLLATE NOCASE, -- 50
    strPostAddress3 TEXT COLLATE NOCASE, -- 50
    strPostAddress4 TEXT COLLATE NOCASE, -- 50
    strPostAddress5 TEXT COLLATE NOCASE, -- 50
    dblOpeningBalance REAL,
    refOwnerID INTEGER,
    strVATNoOwner TEXT COLLATE NOCASE, -- 10
    dblVAT REAL,
    dblCurrent REAL,
    dblThirty REAL,
    dblSixty REAL,
    dblNinety REAL,
    dblClosingBalance REAL,
    dblVExcl REAL,
    dblVVat REAL,
    dblNV REAL,
    dblTotal REAL
);

CREATE TABLE tmpInvoiceItem (
    InvoiceItemIR INTEGER PRIMARY KEY AUTOINCREMENT,
    refInvoiceID INTEGER,
    strHorseName TEXT COLLATE NOCASE, -- 50
    dteDate TEXT COLLATE NOCASE, -- 10
    strDescription TEXT COLLATE NOCASE, -- 50
    dblDebit REAL,
    dblCredit REAL,
    strVatIndicator TEXT COLLATE NOCASE -- 1
);

-- VAT report rows
CREATE TABLE tmpVatReport (
    VatReportIR INTEGER PRIMARY KEY AUTOINCREMENT,
    strDescription TEXT COLLATE NOCASE, -- 255
    dblTotal REAL,
    intGroup INTEGER, -- section 1 to 6
    intGroupOrder INTEGER -- order within the section
);

-- Breeding activities chart of one mare and season, a month-by-day grid
CREATE TABLE tmpOestrusReport (
    OestrusReportIR INTEGER PRIMARY KEY AUTOINCREMENT,
    strMareName TEXT COLLATE NOCASE, -- 50
    strMonth TEXT COLLATE NOCASE, -- 20
    strDay01 TEXT COLLATE NOCASE, -- 1
    strDay02 TEXT COLLATE NOCASE, -- 1
    strDay03 TEXT COLLATE NOCASE, -- 1
    strDay04 TEXT COLLATE NOCASE, -- 1
    strDay05 TEXT COLLATE NOCASE, -- 1
    strDay06 TEXT COLLATE NOCASE, -- 1
    strDay07 TEXT COLLATE NOCASE, -- 1
    strDay08 TEXT COLLATE NOCASE, -- 1
    strDay09 TEXT COLLATE NOCASE, -- 1
    strDay10 TEXT COLLATE NOCASE, -- 1
    strDay11 TEXT COLLATE NOCASE, -- 1
    strDay12 TEXT COLLATE NOCASE, -- 1
    strDay13 TEXT COLLATE NOCASE, -- 1
    strDay14 TEXT COLLATE NOCASE, -- 1
    strDay15 TEXT COLLATE NOCASE, -- 1
    strDay16 TEXT COLLATE NOCASE, -- 1
    strDay17 TEXT COLLATE NOCASE, -- 1
    strDay18 TEXT COLLATE NOCASE, -- 1
    strDay19 TEXT COLLATE NOCASE, -- 1
    strDay20 TEXT COLLATE NOCASE, -- 1
    strDay21 TEXT COLLATE NOCASE, -- 1
    strDay22 TEXT COLLATE NOCASE, -- 1
    strDay23 TEXT COLLATE NOCASE, -- 1
    strDay24 TEXT COLLATE NOCASE, -- 1
    strDay25 TEXT COLLATE NOCASE, -- 1
    strDay26 TEXT COLLATE NOCASE, -- 1
    strDay27 TEXT COLLATE NOCASE, -- 1
    strDay28 TEXT COLLATE NOCASE, -- 1
    strDay29 TEXT COLLATE NOCASE, -- 1
    strDay30 TEXT COLLATE NOCASE, -- 1
    strDay31 TEXT COLLATE NOCASE, -- 1
    intMonthOrder INTEGER, -- 1 for August to 6 for January
    strSeason TEXT COLLATE NOCASE -- 4
);

-- ===================================================================
-- Training
-- ===================================================================

CREATE TABLE tTrainingActivities (
    TrainingActivitiesIR INTEGER PRIMARY KEY AUTOINCREMENT,
    strDescription TEXT COLLATE NOCASE, -- 50
    refGLID INTEGER -- default charge item, 0 for none
);

CREATE TABLE tTrainingHorseActivities (
    TrainingHorseActivitiesIR INTEGER PRIMARY KEY AUTOINCREMENT,
    refHorseID INTEGER,
    refTrainingActivitiesID INTEGER,
    refTrackID INTEGER,
    dteDate TEXT COLLATE NOCASE, -- 10
    strDescription TEXT COLLATE NOCASE, -- 50
    refGLID INTEGER,
    refGLHorseChargeID INTEGER -- charge raised, 0 for none
);

CREATE TABLE tTrainingHorseForecast (
    TrainingHorseForecastIR INTEGER PRIMARY KEY AUTOINCREMENT,
    refHorseID INTEGER,
    refTrainingActivitiesID INTEGER,
    refTrackID INTEGER,
    dteDate TEXT COLLATE NOCASE, -- 10
    strDescription TEXT COLLATE NOCASE -- 50
);

CREATE TABLE tTrainingHorseLeavings (
    TrainingHorseLeavingsIR INTEGER PRIMARY KEY AUTOINCREMENT,
    refHorseID INTEGER,
    dteDate TEXT COLLATE NOCASE, -- 10
    strQty TEXT COLLATE NOCASE, -- 10
    strDescription TEXT COLLATE NOCASE -- 100
);

-- ===================================================================
-- Health
-- ===================================================================

-- Treatment catalogues, one per kind
CREATE TABLE tHealthFarrier (
    HealthFarrierIR INTEGER PRIMARY KEY AUTOINCREMENT,
    strDescription TEXT COLLATE NOCASE, -- 50
    lngDaysFrequency INTEGER,
    refGLID INTEGER -- default charge item, 0 for none
);

CREATE TABLE tHealthDeworming (
    HealthDewormingIR INTEGER PRIMARY KEY AUTOINCREMENT,
    strDescription TEXT COLLATE NOCASE, -- 50
    lngDaysFrequency INTEGER,
    refGLID INTEGER -- default charge item, 0 for none
);

CREATE TABLE tHealthImmunisation (
    HealthImmunisationIR INTEGER PRIMARY KEY AUTOINCREMENT,
    strDescription TEXT COLLATE NOCASE, -- 50
    lngDaysFrequency INTEGER,
    refGLID INTEGER -- default charge item, 0 for none
);

CREATE TABLE tHealthDental (
    HealthDentalIR INTEGER PRIMARY KEY AUTOINCREMENT,
    strDescription TEXT COLLATE NOCASE, -- 50
    lngDaysFrequency INTEGER,
    refGLID INTEGER -- default charge item, 0 for none
);

-- Treatment records, one table per kind, all keyed HealthIR.
-- refGLHorseChargeID: 0 none, above 0 the open month's charge,
-- -1 charge already moved to history by the month end.
CREATE TABLE tHorseHealthFarrier (
    HealthIR INTEGER PRIMARY KEY AUTOINCREMENT,
    refHorseID INTEGER,
    refListID INTEGER,
    dteDate TEXT COLLATE NOCASE, -- 10
    memNotes TEXT COLLATE NOCASE,
    refGLID INTEGER,
    refGLHorseChargeID INTEGER
);

CREATE TABLE tHorseHealthDeworming (
    HealthIR INTEGER PRIMARY KEY AUTOINCREMENT,
    refHorseID INTEGER,
    refListID INTEGER,
    dteDate TEXT COLLATE NOCASE, -- 10
    memNotes TEXT COLLATE NOCASE,
    refGLID INTEGER,
    refGLHorseChargeID INTEGER
);

CREATE TABLE tHorseHealthImmunisation (
    HealthIR INTEGER PRIMARY KEY AUTOINCREMENT,
    refHorseID INTEGER,
    refListID INTEGER,
    dteDate TEXT COLLATE NOCASE, -- 10
    memNotes TEXT COLLATE NOCASE,
    refGLID INTEGER,
    refGLHorseChargeID INTEGER
);

CREATE TABLE tHorseHealthDental (
    HealthIR INTEGER PRIMARY KEY AUTOINCREMENT,
    refHorseID INTEGER,
    refListID INTEGER,
    dteDate TEXT COLLATE NOCASE, -- 10
    memNotes TEXT COLLATE NOCASE,
    refGLID INTEGER,
    refGLHorseChargeID INTEGER
);

-- Irregular vet visits
CREATE TABLE tHorseHealthIrregular (
    HorseHealthIrregularIR INTEGER PRIMARY KEY AUTOINCREMENT,
    refHorseID INTEGER,
    dteDate TEXT COLLATE NOCASE, -- 10
    strVet TEXT COLLATE NOCASE, -- 50
    strDiagnosis TEXT COLLATE NOCASE, -- 50
    memNotes TEXT COLLATE NOCASE,
    strPicturePath TEXT COLLATE NOCASE -- 150
);

-- Blood test results
CREATE TABLE tBlood (
    BloodIR INTEGER PRIMARY KEY AUTOINCREMENT,
    refHorseID INTEGER,
    dteDate TEXT COLLATE NOCASE, -- 10
    strVet TEXT COLLATE NOCASE, -- 50
    dblPCV REAL,
    dblHP REAL,
    dblWCC REAL,
    dblRCC REAL,
    dblDiffCountN REAL,
    dblDiffCountL REAL,
    dblDiffCountM REAL,
    dblDiffCountE REAL,
    dblElectrolytesNa REAL,
    dblElectrolytesK REAL,
    dblEnzymesAST REAL,
    dblEnzymesCK REAL,
    dblEnzymesGGT REAL,
    dblProteinTotal REAL,
    dblAlbumen REAL,
    dblCO2 REAL,
    dblBilirubinTotal REAL,
    dblESR15 REAL,
    dblESR30 REAL,
    dblESR45 REAL,
    dblESR60 REAL
);

-- ===================================================================
-- Breeding
-- ===================================================================

-- One mare's record for one season
CREATE TABLE tBreeding (
    BreedingIR INTEGER PRIMARY KEY AUTOINCREMENT,
    refMareID INTEGER, -- tHorse
    strSeason TEXT COLLATE NOCASE, -- 4
    strStallion TEXT COLLATE NOCASE, -- 30
    refBreedingStatusID INTEGER,
    dteDueDate TEXT COLLATE NOCASE, -- 10
    strContract TEXT COLLATE NOCASE, -- 20
    memNotes TEXT COLLATE NOCASE,
    blnFoal INTEGER NOT NULL DEFAULT 0,
    strFoalName TEXT COLLATE NOCASE, -- 50
    refColourID INTEGER,
    refGenderID INTEGER,
    dteDOB TEXT COLLATE NOCASE, -- 10
    tmeTOB TEXT COLLATE NOCASE, -- 5
    dblWeight REAL,
    dteWeaningDate TEXT COLLATE NOCASE, -- 10
    memNotesFoaling TEXT COLLATE NOCASE
);

CREATE TABLE tBreedingActivity (
    BreedingActivityIR INTEGER PRIMARY KEY AUTOINCREMENT,
    refBreedingID INTEGER,
    refBreedingActivityTypeID INTEGER,
    dteDate TEXT COLLATE NOCASE, -- 10
    memNotes TEXT COLLATE NOCASE
);

-- key 1 is the covering
CREATE TABLE tBreedingActivityType (
    BreedingActivityTypeIR INTEGER PRIMARY KEY AUTOINCREMENT,
    strDescription TEXT COLLATE NOCASE, -- 20
    strAbbreviation TEXT COLLATE NOCASE -- 1
);

CREATE TABLE tBreedingPregnancy (
    BreedingPregnancyIR INTEGER PRIMARY KEY AUTOINCREMENT,
    refBreedingID INTEGER,
    refBreedingPregnancyTestID INTEGER,
    dteDate TEXT COLLATE NOCASE, -- 10
    memNotes TEXT COLLATE NOCASE
);

CREATE TABLE tBreedingPregnancyTest (
    BreedingPregnancyTestIR INTEGER PRIMARY KEY AUTOINCREMENT,
    strDescription TEXT COLLATE NOCASE -- 20
);

CREATE TABLE tBreedingStatus (
    BreedingStatusIR INTEGER PRIMARY KEY AUTOINCREMENT,
    strDescription TEXT COLLATE NOCASE -- 50
);

-- One share of a stallion in one season
CREATE TABLE tBreedingStallion (
    BreedingStallionIR INTEGER PRIMARY KEY AUTOINCREMENT,
    refHorseID INTEGER, -- the stallion
    strSeason TEXT COLLATE NOCASE, -- 4
    intShare INTEGER,
    strShareHolder TEXT COLLATE NOCASE, -- 30
    strMareName TEXT COLLATE NOCASE, -- 26
    strMareSire TEXT COLLATE NOCASE, -- 26
    strMareDam TEXT COLLATE NOCASE, -- 26
    strOwner TEXT COLLATE NOCASE, -- 30
    strPhone TEXT COLLATE NOCASE, -- 20
    strFax TEXT COLLATE NOCASE, -- 20
    strPostAddress1 TEXT COLLATE NOCASE, -- 30
    strPostAddress2 TEXT COLLATE NOCASE, -- 30
    strPostAddress3 TEXT COLLATE NOCASE, -- 30
    strPostAddress4 TEXT COLLATE NOCASE, -- 30
    strPostAddress5 TEXT COLLATE NOCASE, -- 30
    bSignedContract INTEGER NOT NULL DEFAULT 0,
    dteDate TEXT COLLATE NOCASE -- 10, last service date
);

CREATE TABLE tBreedingStallionBookings (
    BreedingStallionBookingsIR INTEGER PRIMARY KEY AUTOINCREMENT,
    refBreedingStallionID INTEGER,
    dteBooking TEXT COLLATE NOCASE, -- 10
    tmeBooking TEXT COLLATE NOCASE, -- 5
    strMonth TEXT COLLATE NOCASE, -- 20
    intMonth INTEGER,
    intDay INTEGER,
    strBooking TEXT COLLATE NOCASE, -- 20
    bFinished INTEGER NOT NULL DEFAULT 0,
    bSuccessful INTEGER NOT NULL DEFAULT 0
);

-- ===================================================================
-- Indexes
-- ===================================================================

CREATE INDEX ix_tHorse_refColourID ON tHorse (refColourID);
CREATE INDEX ix_tHorse_refGenderID ON tHorse (refGenderID);
CREATE INDEX ix_tHorseOwner_refHorseID ON tHorseOwner (refHorseID);
CREATE INDEX ix_tHorseOwner_refOwnerID ON tHorseOwner (refOwnerID);
CREATE INDEX ix_tHorseArrival_refHorseID ON tHorseArrival (refHorseID);
CREATE INDEX ix_tGL_refGLAccountNameID ON tGL (refGLAccountNameID);
CREATE INDEX ix_tGLOwnerCharge_refOwnerID ON tGLOwnerCharge (refOwnerID);
CREATE INDEX ix_tGLOwnerCharge_refGLAccountNameID ON tGLOwnerCharge (refGLAccountNameID);
CREATE INDEX ix_tGLOwnerCredit_refOwnerID ON tGLOwnerCredit (refOwnerID);
CREATE INDEX ix_tGLOwnerCredit_refGLAccountNameID ON tGLOwnerCredit (refGLAccountNameID);
CREATE INDEX ix_tGLHorseCharge_refHorseID ON tGLHorseCharge (refHorseID);
CREATE INDEX ix_tGLHorseCharge_refGLAccountNameID ON tGLHorseCharge (refGLAccountNameID);
CREATE INDEX ix_tGLHorseCredit_refHorseID ON tGLHorseCredit (refHorseID);
CREATE INDEX ix_tGLHorseCredit_refGLAccountNameID ON tGLHorseCredit (refGLAccountNameID);
CREATE INDEX ix_tMonthOwnerCharge_refOwnerID ON tMonthOwnerCharge (refOwnerID);
CREATE INDEX ix_tMonthOwnerCharge_refGLAccountNameID ON tMonthOwnerCharge (refGLAccountNameID);
CREATE INDEX ix_tMonthOwnerCredit_refOwnerID ON tMonthOwnerCredit (refOwnerID);
CREATE INDEX ix_tMonthOwnerCredit_refGLAccountNameID ON tMonthOwnerCredit (refGLAccountNameID);
CREATE INDEX ix_tMonthHorseCharge_refHorseID ON tMonthHorseCharge (refHorseID);
CREATE INDEX ix_tMonthHorseCharge_refGLAccountNameID ON tMonthHorseCharge (refGLAccountNameID);
CREATE INDEX ix_tMonthHorseCredit_refHorseID ON tMonthHorseCredit (refHorseID);
CREATE INDEX ix_tMonthHorseCredit_refGLAccountNameID ON tMonthHorseCredit (refGLAccountNameID);
CREATE INDEX ix_tInvoice_refOwnerID ON tInvoice (refOwnerID);
CREATE INDEX ix_tInvoiceItem_refInvoiceID ON tInvoiceItem (refInvoiceID);
CREATE INDEX ix_tmpInvoice_refOwnerID ON tmpInvoice (refOwnerID);
CREATE INDEX ix_tmpInvoiceItem_refInvoiceID ON tmpInvoiceItem (refInvoiceID);
CREATE INDEX ix_tTrainingActivities_refGLID ON tTrainingActivities (refGLID);
CREATE INDEX ix_tTrainingHorseActivities_refHorseID ON tTrainingHorseActivities (refHorseID);
CREATE INDEX ix_tTrainingHorseActivities_refTrainingActivitiesID ON tTrainingHorseActivities (refTrainingActivitiesID);
CREATE INDEX ix_tTrainingHorseActivities_refTrackID ON tTrainingHorseActivities (refTrackID);
CREATE INDEX ix_tTrainingHorseActivities_refGLID ON tTrainingHorseActivities (refGLID);
CREATE INDEX ix_tTrainingHorseActivities_refGLHorseChargeID ON tTrainingHorseActivities (refGLHorseChargeID);
CREATE INDEX ix_tTrainingHorseForecast_refHorseID ON tTrainingHorseForecast (refHorseID);
CREATE INDEX ix_tTrainingHorseForecast_refTrainingActivitiesID ON tTrainingHorseForecast (refTrainingActivitiesID);
CREATE INDEX ix_tTrainingHorseForecast_refTrackID ON tTrainingHorseForecast (refTrackID);
CREATE INDEX ix_tTrainingHorseLeavings_refHorseID ON tTrainingHorseLeavings (refHorseID);
CREATE INDEX ix_tHealthFarrier_refGLID ON tHealthFarrier (refGLID);
CREATE INDEX ix_tHealthDeworming_refGLID ON tHealthDeworming (refGLID);
CREATE INDEX ix_tHealthImmunisation_refGLID ON tHealthImmunisation (refGLID);
CREATE INDEX ix_tHealthDental_refGLID ON tHealthDental (refGLID);
CREATE INDEX ix_tHorseHealthFarrier_refHorseID ON tHorseHealthFarrier (refHorseID);
CREATE INDEX ix_tHorseHealthFarrier_refListID ON tHorseHealthFarrier (refListID);
CREATE INDEX ix_tHorseHealthFarrier_refGLID ON tHorseHealthFarrier (refGLID);
CREATE INDEX ix_tHorseHealthFarrier_refGLHorseChargeID ON tHorseHealthFarrier (refGLHorseChargeID);
CREATE INDEX ix_tHorseHealthDeworming_refHorseID ON tHorseHealthDeworming (refHorseID);
CREATE INDEX ix_tHorseHealthDeworming_refListID ON tHorseHealthDeworming (refListID);
CREATE INDEX ix_tHorseHealthDeworming_refGLID ON tHorseHealthDeworming (refGLID);
CREATE INDEX ix_tHorseHealthDeworming_refGLHorseChargeID ON tHorseHealthDeworming (refGLHorseChargeID);
CREATE INDEX ix_tHorseHealthImmunisation_refHorseID ON tHorseHealthImmunisation (refHorseID);
CREATE INDEX ix_tHorseHealthImmunisation_refListID ON tHorseHealthImmunisation (refListID);
CREATE INDEX ix_tHorseHealthImmunisation_refGLID ON tHorseHealthImmunisation (refGLID);
CREATE INDEX ix_tHorseHealthImmunisation_refGLHorseChargeID ON tHorseHealthImmunisation (refGLHorseChargeID);
CREATE INDEX ix_tHorseHealthDental_refHorseID ON tHorseHealthDental (refHorseID);
CREATE INDEX ix_tHorseHealthDental_refListID ON tHorseHealthDental (refListID);
CREATE INDEX ix_tHorseHealthDental_refGLID ON tHorseHealthDental (refGLID);
CREATE INDEX ix_tHorseHealthDental_refGLHorseChargeID ON tHorseHealthDental (refGLHorseChargeID);
CREATE INDEX ix_tHorseHealthIrregular_refHorseID ON tHorseHealthIrregular (refHorseID);
CREATE INDEX ix_tBlood_refHorseID ON tBlood (refHorseID);
CREATE INDEX ix_tBreeding_refMareID ON tBreeding (refMareID);
CREATE INDEX ix_tBreeding_refBreedingStatusID ON tBreeding (refBreedingStatusID);
CREATE INDEX ix_tBreeding_refColourID ON tBreeding (refColourID);
CREATE INDEX ix_tBreeding_refGenderID ON tBreeding (refGenderID);
CREATE INDEX ix_tBreedingActivity_refBreedingID ON tBreedingActivity (refBreedingID);
CREATE INDEX ix_tBreedingActivity_refBreedingActivityTypeID ON tBreedingActivity (refBreedingActivityTypeID);
CREATE INDEX ix_tBreedingPregnancy_refBreedingID ON tBreedingPregnancy (refBreedingID);
CREATE INDEX ix_tBreedingPregnancy_refBreedingPregnancyTestID ON tBreedingPregnancy (refBreedingPregnancyTestID);
CREATE INDEX ix_tBreedingStallion_refHorseID ON tBreedingStallion (refHorseID);
CREATE INDEX ix_tBreedingStallionBookings_refBreedingStallionID ON tBreedingStallionBookings (refBreedingStallionID);
CREATE INDEX ix_tHorse_strName ON tHorse (strName);
CREATE INDEX ix_tOwner_strSurname ON tOwner (strSurname);
