#!/usr/bin/env bash
# The MariaDB server of the central-database tests: 127.0.0.1:3307 only, its
# own data folder under /tmp (never the package's /var/lib/mysql), running as
# the mysql user. The tests read where and how to log in from the file
# /tmp/corvo-mariadb/login ("host:port", user, password, the server's
# self-signed certificate; one a line),
# so these values stand here alone. Idempotent: a server that answers with the
# test login is left running; otherwise the one this script started before
# (by the process id in its pid file) is stopped and a fresh one is set up.
set -euo pipefail

base=/tmp/corvo-mariadb
datadir=$base/data
port=3307
user=corvo
password=corvo-central-7
login_file=$base/login
pid_file=$datadir/mariadbd.pid
cert=$base/server-cert.pem
key=$base/server-key.pem

if [[ ! -x /usr/sbin/mariadbd || ! -x /usr/bin/mariadb-install-db ]]; then
  echo "services: the MariaDB server is not installed; run tools/setup first" >&2
  exit 1
fi

port_open() { (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; }
login_works() {
  mariadb --protocol=TCP -h 127.0.0.1 -P "$port" -u "$user" -p"$password" -N -e 'select 1' >/dev/null 2>&1
}

if port_open && login_works && [[ -s $login_file && -s $cert ]]; then
  exit 0
fi

# A server of ours that no longer answers with the login: stop it by its pid.
if [[ -s $pid_file ]]; then
  pid=$(cat "$pid_file")
  if kill -0 "$pid" 2>/dev/null; then
    kill "$pid" || true
    for _ in $(seq 1 100); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
  fi
fi
if port_open; then
  echo "services: 127.0.0.1:$port is taken by a program that is not our MariaDB server" >&2
  exit 1
fi

rm -rf "$base"
install -d -m 755 "$base"
install -d -o mysql -g mysql -m 750 "$datadir"
mariadb-install-db --no-defaults --user=mysql --datadir="$datadir" \
  --auth-root-authentication-method=normal --skip-test-db >"$base/install.log" 2>&1 || {
  cat "$base/install.log" >&2
  echo "services: mariadb-install-db failed" >&2
  exit 1
}
# The server offers TLS with a self-signed certificate for 127.0.0.1, so the
# tests see a connection negotiate it and can verify it against that file.
openssl req -x509 -newkey rsa:2048 -nodes -days 3650 -subj "/CN=127.0.0.1" \
  -addext "subjectAltName=IP:127.0.0.1" -keyout "$key" -out "$cert" >"$base/openssl.log" 2>&1 || {
  cat "$base/openssl.log" >&2
  echo "services: openssl could not make the MariaDB server's certificate" >&2
  exit 1
}
chmod 644 "$cert"
chown mysql:mysql "$key"
chmod 600 "$key"
# setsid keeps the server out of the caller's session, like the Firebird server.
(cd / && setsid /usr/sbin/mariadbd --no-defaults --user=mysql --datadir="$datadir" \
  --socket="$datadir/mariadbd.sock" --pid-file="$pid_file" --port="$port" --bind-address=127.0.0.1 \
  --ssl-cert="$cert" --ssl-key="$key" \
  --skip-name-resolve --character-set-server=latin1 --collation-server=latin1_swedish_ci \
  --log-error="$datadir/mariadbd.err") </dev/null >/dev/null 2>&1 &
for _ in $(seq 1 300); do
  port_open && break
  sleep 0.2
done
if ! port_open; then
  cat "$datadir/mariadbd.err" >&2 || true
  echo "services: the MariaDB server did not start listening on 127.0.0.1:$port" >&2
  exit 1
fi
# Each test creates and drops a schema of its own named corvo_test_<something>.
mariadb --no-defaults -u root --socket="$datadir/mariadbd.sock" <<SQL
CREATE USER '$user'@'%' IDENTIFIED BY '$password';
GRANT ALL PRIVILEGES ON \`corvo\\_test\\_%\`.* TO '$user'@'%';
FLUSH PRIVILEGES;
SQL
if ! login_works; then
  echo "services: the MariaDB server runs but the login $user does not work" >&2
  exit 1
fi
printf '127.0.0.1:%s\n%s\n%s\n%s\n' "$port" "$user" "$password" "$cert" >"$login_file"
echo "services: MariaDB server started on 127.0.0.1:$port"
