# Shared by run.sh and test.sh: installs the Debian packages Kelvo needs when
# any is missing (apt-get; through sudo when not root).
KELVO_PACKAGES=(build-essential cmake qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libgl-dev
                libgtest-dev libgmock-dev libbenchmark-dev libsodium-dev libofx-dev pkg-config poppler-utils qpdf xvfb xauth
                fonts-dejavu-core postgresql postgresql-contrib libqt6sql6-psql
                libcurl4-openssl-dev qtkeychain-qt6-dev python3-aiosmtpd openssl ccache)
# What ./package.sh needs besides: CPack's tools, the icon renderer and the
# package's checks.
KELVO_PACKAGING_PACKAGES=(dpkg-dev fakeroot file librsvg2-bin lintian desktop-file-utils appstream)

kelvo_install_packages() {
    local missing=()
    for p in "${KELVO_PACKAGES[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$p")
        fi
    done
    if [ ${#missing[@]} -eq 0 ]; then
        return 0
    fi
    echo "Installing: ${missing[*]}"
    local sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        sudo="sudo"
    fi
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
}

kelvo_jobs() {
    nproc 2>/dev/null || echo 2
}

# Starts a throwaway PostgreSQL server for the tests: a new cluster in a
# temporary folder, reachable only through a socket in that folder, with a
# random password kept in a password file (PGPASSFILE) readable by this user
# only. Exports KELVO_TEST_SERVER (the server's address, without password);
# the server and its folder go when the calling shell exits.
kelvo_start_test_server() {
    local bindir
    bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
    if [ -z "$bindir" ] || [ ! -x "$bindir/initdb" ]; then
        echo "PostgreSQL server programs not found: the PostgreSQL tests are skipped."
        return 0
    fi
    KELVO_PG_DIR=$(mktemp -d /tmp/kelvo-pg.XXXXXX)
    local run_as=()
    if [ "$(id -u)" -eq 0 ]; then
        # The server refuses to run as root: it runs as the postgres user.
        chown postgres: "$KELVO_PG_DIR"
        run_as=(runuser -u postgres --)
    fi
    chmod 700 "$KELVO_PG_DIR"
    local password
    password=$(head -c 24 /dev/urandom | base64 | tr -d '/+=')
    (umask 077; printf '%s\n' "$password" > "$KELVO_PG_DIR/pw")
    [ "$(id -u)" -eq 0 ] && chown postgres: "$KELVO_PG_DIR/pw"
    "${run_as[@]}" "$bindir/initdb" -D "$KELVO_PG_DIR/data" -U kelvo --pwfile="$KELVO_PG_DIR/pw" \
        -A scram-sha-256 -E UTF8 --locale=C.UTF-8 --no-sync >/dev/null
    rm -f "$KELVO_PG_DIR/pw"
    "${run_as[@]}" "$bindir/pg_ctl" -D "$KELVO_PG_DIR/data" -l "$KELVO_PG_DIR/server.log" -w \
        -o "-k $KELVO_PG_DIR -c listen_addresses= -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=200" \
        start >/dev/null
    chmod 711 "$KELVO_PG_DIR"
    KELVO_PG_STOP=("${run_as[@]}" "$bindir/pg_ctl" -D "$KELVO_PG_DIR/data" -m fast -w stop)
    trap kelvo_stop_test_server EXIT
    PGPASSFILE=$(mktemp /tmp/kelvo-pgpass.XXXXXX)
    chmod 600 "$PGPASSFILE"
    printf '*:*:*:kelvo:%s\n' "$password" > "$PGPASSFILE"
    export PGPASSFILE
    export KELVO_TEST_SERVER="postgresql://kelvo@/postgres?host=$KELVO_PG_DIR"
    echo "PostgreSQL test server: $KELVO_TEST_SERVER"
}

kelvo_stop_test_server() {
    if [ -n "${KELVO_PG_DIR:-}" ]; then
        "${KELVO_PG_STOP[@]}" >/dev/null 2>&1 || true
        rm -rf "$KELVO_PG_DIR" "${PGPASSFILE:-}"
    fi
}
