# Shared by run.sh and test.sh: installs the Debian packages Kelvo needs when
# any is missing (apt-get; through sudo when not root).
KELVO_PACKAGES=(build-essential cmake qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libgl-dev
                libgtest-dev libgmock-dev libbenchmark-dev libsodium-dev poppler-utils xvfb xauth
                fonts-dejavu-core)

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
