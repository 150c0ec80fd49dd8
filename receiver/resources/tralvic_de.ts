<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>QObject</name>
    <message>
        <source>Directory not found or can&apos;t access!</source>
        <translation>Verzeichnis nicht gefunden oder nicht zugänglich!</translation>
    </message>
    <message>
        <source>User not found in directory!</source>
        <translation>Benutzer nicht im Verzeichnis gefunden!</translation>
    </message>
    <message>
        <source>Could not create an Enterprise Directory Session!</source>
        <translation>Es konnte keine Sitzung mit dem Unternehmensverzeichnis aufgebaut werden!</translation>
    </message>
    <message>
        <source>Could not lookup the users systems on the Enterprise Directory Service!</source>
        <translation>Die Systeme des Benutzers konnten im Unternehmensverzeichnis nicht gefunden werden!</translation>
    </message>
    <message>
        <source>No systems were assigned to the user in the Enterprise Directory Service!</source>
        <translation>Dem Benutzer sind im Unternehmensverzeichnis keine Systeme zugewiesen!</translation>
    </message>
</context>
<context>
    <name>ReceiverApplication</name>
    <message>
        <source>Ostrel Lumo Gateway</source>
        <translation>Ostrel Lumo Gateway</translation>
    </message>
    <message>
        <source>Please enter your Lumo Gateway username:</source>
        <translation>Bitte geben Sie Ihren Benutzernamen für das Lumo Gateway ein:</translation>
    </message>
    <message>
        <source>Please enter your Lumo Gateway password:</source>
        <translation>Bitte geben Sie Ihr Kennwort für das Lumo Gateway ein:</translation>
    </message>
</context>
</TS>
