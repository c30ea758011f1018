/* Structure version of the library. */
INSERT INTO REVISIONS (VNAME, REVVAL) VALUES ('library', '5.0.20');

COMMIT;
