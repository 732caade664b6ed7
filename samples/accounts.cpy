      * Customer accounts of a branch, as its nightly extract writes
      * them (variable-length records, EBCDIC): a header, each customer
      * followed by the day's transactions, and a trailer with counts.
       01  ACCOUNT-RECORD.
           05  REC-TYPE                PIC X.
           05  HEADER-DATA.
               10  BRANCH-ID           PIC 9(4).
               10  BRANCH-NAME         PIC X(20).
               10  RUN-DATE            PIC 9(8).
               10  FILLER              PIC X(30).
           05  CUSTOMER-DATA REDEFINES HEADER-DATA.
               10  CUST-ID             PIC 9(7) COMP-3.
               10  CUST-NAME           PIC X(24).
               10  BALANCE             PIC S9(9)V99 COMP-3.
               10  CREDIT-LIMIT        PIC S9(7) COMP.
               10  PHONE               PIC X(12) OCCURS 2 TIMES.
           05  TRANSACTION-DATA REDEFINES HEADER-DATA.
               10  TXN-CUST-ID         PIC 9(7) COMP-3.
               10  TXN-DATE            PIC 9(8).
               10  TXN-CODE            PIC X(3).
               10  TXN-AMOUNT          PIC S9(7)V99.
               10  TXN-TELLER          PIC 9(4) COMP.
           05  TRAILER-DATA REDEFINES HEADER-DATA.
               10  CUSTOMER-COUNT      PIC 9(7) COMP.
               10  TXN-COUNT           PIC 9(7) COMP.
               10  TOTAL-BALANCE       PIC S9(11)V99 COMP-3.
