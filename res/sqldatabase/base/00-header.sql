-- Schema version of the template; start-up repairs bring older files up to date.
PRAGMA user_version = 2;
