#!/usr/bin/env python3
"""Writes cipher_vectors.json: remembered-sign-in texts encrypted by an independent implementation
(python3-cryptography), for the credential cipher's tests. Run once; the output is kept as test data.

    python3 tests/data/make_cipher_vectors.py > tests/data/cipher_vectors.json
"""
import base64
import json
import sys

from cryptography.hazmat.primitives import hashes, padding
from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes
from cryptography.hazmat.primitives.kdf.pbkdf2 import PBKDF2HMAC

KEYS = [
    ("Kx9!dataStoreSecret", bytes.fromhex("0123456789abcdeffedcba9876")),
    ("pässwörd-ключ", bytes.fromhex("00ff10ee20dd30cc40bb50aa60")),
]

TEXTS = [
    "a",
    "player1:hunter2",
    "abcdefgh",  # 16 UTF-16 bytes: the padding is a whole block
    "name with spaces:p@ss w0rd",
    "jürgen:größe",
    "東京:パスワード",
    "gamer:🎮🔑",  # characters outside the Basic Multilingual Plane
    "long_login_name_for_the_tests:" + "0123456789" * 8,
]


def encrypt(password, salt, text):
    material = PBKDF2HMAC(algorithm=hashes.SHA1(), length=48, salt=salt,
                          iterations=1000).derive(password.encode("utf-8"))
    padder = padding.PKCS7(128).padder()
    data = padder.update(text.encode("utf-16-le")) + padder.finalize()
    encryptor = Cipher(algorithms.AES(material[:32]), modes.CBC(material[32:48])).encryptor()
    return base64.b64encode(encryptor.update(data) + encryptor.finalize()).decode("ascii")


def main():
    vectors = []
    for password, salt in KEYS:
        for text in TEXTS:
            vectors.append({
                "password": password,
                "salt": base64.b64encode(salt).decode("ascii"),
                "plain": text,
                "cipher": encrypt(password, salt, text),
            })
    json.dump({"vectors": vectors}, sys.stdout, ensure_ascii=False, indent=2)
    sys.stdout.write("\n")


if __name__ == "__main__":
    main()
