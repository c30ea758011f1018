/* One row per distinct cover picture (256-pixel version), keyed by the
   upper-case hexadecimal MD5 of the stored bytes; "N/A" is the picture shown
   for titles without a cover. */

CREATE TABLE COVERS (
    MD5   VARCHAR(32) CHARACTER SET ASCII NOT NULL,
    GT    VARCHAR(10),
    COVER BLOB SUB_TYPE 0 SEGMENT SIZE 16384,
    CONSTRAINT PK_COVERS PRIMARY KEY (MD5)
);

COMMIT;
